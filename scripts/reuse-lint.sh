#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Pavonne developers
# SPDX-License-Identifier: MIT

# `reuse lint` on the tree: every file names its licence and copyright holder, itself or through
# REUSE.toml. reuse 4 and later read REUSE.toml and lint the tree as it is. reuse 1.x (Debian 12)
# reads only .reuse/dep5, and newer ones refuse a tree that has both, so it lints a copy of the
# tree's files in a temporary folder, with REUSE.toml's annotations there as .reuse/dep5; the
# work tree is left alone. The exit status is reuse's.
#   scripts/reuse-lint.sh [DIR]     DIR: the tree, this script's own unless given
set -euo pipefail

scripts=$(cd "$(dirname "$0")" && pwd)
root=$(cd "${1:-$scripts/..}" && pwd)

if ! command -v reuse >/dev/null; then
    echo "reuse-lint: reuse is not installed (Debian: reuse; scripts/dev.sh installs it)" >&2
    exit 1
fi
# "reuse 1.1.2" (1.x), "reuse, version 5.0.2" (later ones): the major version.
version=$(reuse --version | sed -n '1s/^[^0-9]*\([0-9][0-9]*\)\..*/\1/p')
if [ -z "$version" ]; then
    echo "reuse-lint: cannot tell reuse's version from \"$(reuse --version)\"" >&2
    exit 1
fi
# reuse names the files relative to the folder it runs in: there, as the tree has them.
if [ "$version" -ge 4 ]; then
    cd "$root"
    exec reuse --root . lint
fi

copy=$(mktemp -d)
trap 'rm -rf "$copy"' EXIT
# The EXIT trap runs on these too, so the copy goes however the run ends.
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# What a later reuse lints: git's files and those it does not ignore, as they are in the work tree.
mkdir "$copy/tree"
python3 "$scripts/debian-copyright.py" --root "$root" --list --untracked >"$copy/files"
tar -C "$root" --null -T "$copy/files" -cf - | tar -C "$copy/tree" -xf -
if [ -f "$root/REUSE.toml" ]; then
    rm "$copy/tree/REUSE.toml"
    mkdir -p "$copy/tree/.reuse"
    python3 "$scripts/debian-copyright.py" --root "$root" --reuse-dep5 --untracked \
        --output "$copy/tree/.reuse/dep5"
fi

# reuse 1.x names them with the folder all the same: without it, and without reuse's word that
# the copy has no git.
cd "$copy/tree"
set +e
reuse lint 2>"$copy/errors" | sed "s|$copy/tree/||g"
status=${PIPESTATUS[0]}
set -e
grep -v 'could not find supported VCS' "$copy/errors" >&2 || true
exit "$status"
