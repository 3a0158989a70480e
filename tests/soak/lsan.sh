#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Pavonne developers
# SPDX-License-Identifier: MIT

# A shorter soak of the whole program built with AddressSanitizer, LeakSanitizer and
# UndefinedBehaviorSanitizer, ended through File, Exit: no leak and no memory error may remain.
#
#   tests/soak/lsan.sh [BUILD_DIR] [soak.py options...]   (BUILD_DIR defaults to build-lsan/)
#
# Configures and builds BUILD_DIR first. The options default to 10,000 actions.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$root/build-lsan
if [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; then
    build=$1
    shift
fi

# clang, as for the fuzz targets; any compiler with the sanitizers will do.
export CXX=${CXX:-clang++}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPAVONNE_SANITIZE=ON \
    -DPAVONNE_BENCH=OFF >/dev/null
cmake --build "$build" --target pavonne

log=$(mktemp)
trap 'rm -f "$log"' EXIT
# The slow unwinder gives whole stacks through the system libraries, which are built without
# frame pointers: the suppressions, and the reader, need them to tell whose allocation it was.
export ASAN_OPTIONS=detect_leaks=1:fast_unwind_on_malloc=0:abort_on_error=0
export LSAN_OPTIONS=suppressions=$here/lsan.supp:print_suppressions=1
export UBSAN_OPTIONS=print_stacktrace=1
status=0
"$here/soak.sh" "$build" --actions 10000 --exit menu --slow 2 --no-memory-check --log "$log" \
    "$@" || status=$?

if grep -q "Sanitizer\|Suppressions used" "$log"; then
    echo
    echo "== What the sanitizers reported"
    grep -v "^qt\.\|^QStandardPaths" "$log"
fi
if [ $status -eq 0 ]; then
    echo "lsan: no leak and no memory error at exit"
fi
exit $status
