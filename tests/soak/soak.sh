#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Pavonne developers
# SPDX-License-Identifier: MIT

# Soak of the built program: 100,000 random user actions on an X server of its own, checking
# after every batch that it is alive and answering, and that its memory stays flat.
#
#   tests/soak/soak.sh [BUILD_DIR] [soak.py options...]      (BUILD_DIR defaults to build/)
#
# e.g. tests/soak/soak.sh build --actions 20000 --seed 7; tests/soak/soak.py --help lists all.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=$here/../../build
if [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; then
    build=$1
    shift
fi
program=$(cd "$build" && pwd)/app/pavonne
if [ ! -x "$program" ]; then
    echo "soak.sh: $program is missing; build first: cmake --build $build" >&2
    exit 1
fi
for tool in xdotool xclip xwininfo python3; do
    if ! command -v "$tool" >/dev/null; then
        echo "soak.sh: $tool is missing (apt-get install xdotool xclip x11-utils python3)" >&2
        exit 1
    fi
done

# A private runtime folder spares the program its warning about a missing one.
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
chmod 700 "$runtime"
export XDG_RUNTIME_DIR=$runtime LANG=C.UTF-8 LC_ALL=C.UTF-8
"$here/../../tests/support/on-xvfb.sh" python3 "$here/soak.py" --program "$program" "$@"
