#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Pavonne developers
# SPDX-License-Identifier: MIT

# scripts/on-debian.sh refuses what it cannot do in one line and exit status 1, before it makes or
# enters a root: without root rights, without a tool to make a root with, and without the archive.
#   ondebian_test.sh
set -uo pipefail

source "$(dirname "$0")/testlib.sh"
script=$(cd "$(dirname "$0")/../.." && pwd)/scripts/on-debian.sh

makeWork
# A root of the test's own, never made: each case stops before.
export PAVONNE_DEBIAN_ROOTS=$work/roots

# Runs the script; sets $status and $said (its standard error).
onDebian() {
    "$@" >"$work/out" 2>"$work/err"
    status=$?
    said=$(cat "$work/err")
}
expectRefusal() {
    local what=$1 words=$2
    [ "$status" -eq 1 ] || fail "$what: exit status $status, not 1 ($said)"
    [ "$(wc -l <"$work/err")" -eq 1 ] || fail "$what: not one line: $said"
    [[ "$said" == "on-debian: "*"$words"* ]] || fail "$what: said \"$said\""
    [ ! -s "$work/out" ] || fail "$what: printed on the standard output: $(cat "$work/out")"
    [ ! -e "$work/roots/trixie" ] || fail "$what: it began a root"
}

onDebian "$script" sid true
[ "$status" -eq 2 ] || fail "a release it does not know: exit status $status, not 2"

if [ "$(id -u)" -ne 0 ]; then
    onDebian "$script" trixie true
else
    requireTools setpriv
    onDebian setpriv --reuid=65534 --regid=65534 --clear-groups "$script" trixie true
fi
expectRefusal "not root" "root rights"

if [ "$(id -u)" -ne 0 ]; then
    echo "on-debian: refuses without root rights; the other refusals need root, skipped"
    exit 0
fi

# A PATH with the tools the script uses but neither of the two that make a root.
mkdir "$work/bin"
for tool in bash env id dirname mkdir cat timeout unshare flock chroot mountpoint; do
    ln -s "$(command -v "$tool")" "$work/bin/$tool"
done
onDebian env PATH="$work/bin" "$script" trixie true
expectRefusal "no maker" "neither mmdebstrap nor debootstrap"

# Nothing listens on the discard port of the loopback here. A maker that must not be called.
printf '#!/bin/sh\necho "the maker was called" >&2\nexit 9\n' >"$work/bin/mmdebstrap"
chmod +x "$work/bin/mmdebstrap"
onDebian env PATH="$work/bin" PAVONNE_DEBIAN_MIRROR=http://127.0.0.1:9/debian "$script" trixie true
expectRefusal "no archive" "cannot be reached"

echo "on-debian: refused each case in one line and with status 1"
