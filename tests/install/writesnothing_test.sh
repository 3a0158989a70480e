#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Pavonne developers
# SPDX-License-Identifier: MIT

# Runs the installed program from start to File, Exit under strace, with a fresh home and fresh
# XDG folders, and with options that programs often take: it must take none (no output, the
# window as always) and must create, write, rename or remove no file anywhere.
#   writesnothing_test.sh PROGRAM
# Run it on an X server of its own (tests/support/on-xvfb.sh).
set -uo pipefail

program=${1:?program}
skipped=77

if ! command -v strace >/dev/null; then
    echo "SKIP: strace is not installed" >&2
    exit "$skipped"
fi

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

work=$(mktemp -d)
pid=
cleanUp() {
    [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanUp EXIT

# Only the home folder and the runtime folder exist beforehand; anything else in $work/user
# afterwards was made by the program.
user=$work/user
mkdir -p "$user/home"
mkdir -m 700 "$user/runtime"
export HOME=$user/home XDG_CONFIG_HOME=$user/config XDG_DATA_HOME=$user/data \
    XDG_CACHE_HOME=$user/cache XDG_STATE_HOME=$user/state XDG_RUNTIME_DIR=$user/runtime
# The data path as a desktop sets it, with the prefix the program was installed into.
XDG_DATA_DIRS=$(dirname "$(dirname "$program")")/share:/usr/share
export XDG_DATA_DIRS
# No session bus: with dbus-x11 installed, D-Bus would start one for the program, a traced child
# that outlives it and keeps strace waiting.
export DBUS_SESSION_BUS_ADDRESS=unix:path=$user/runtime/no-bus

# One trace file per process, so that no call is split across lines by another's.
strace -ff -qq -o "$work/trace" \
    -e trace=open,openat,openat2,creat,truncate,mkdir,mkdirat,rename,renameat,renameat2,unlink,unlinkat,rmdir,link,linkat,symlink,symlinkat \
    "$program" --help --version --config="$work/config" "$work/file.txt" \
    >"$work/stdout" 2>"$work/stderr" &
pid=$!

# Asked again until it answers: xdotool gives up when a window it looks at goes away
# meanwhile, as the splash does at the hand-over.
window=
for _ in $(seq 150); do
    window=$(xdotool search --onlyvisible --name "Pavonne:" 2>/dev/null | head -n 1)
    [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || fail "the main window was not mapped within 15 s; stderr: $(cat "$work/stderr")"
if ! { xdotool windowfocus --sync "$window" && xdotool key alt+f && xdotool key e; }; then
    fail "xdotool could not choose File, Exit"
fi

status=
for _ in $(seq 100); do
    if ! kill -0 "$pid" 2>/dev/null; then
        wait "$pid"
        status=$?
        pid=
        break
    fi
    sleep 0.1
done
[ -n "$status" ] || fail "the program did not end within 10 s of File, Exit"
[ "$status" -eq 0 ] || fail "the program ended with status $status"
[ ! -s "$work/stdout" ] || fail "the program printed: $(cat "$work/stdout")"

# Calls that succeeded and change the file system. Write access to devices (/dev/null, the
# GPU) is the display's business, not a file.
changes=$(grep -E '(open|openat|openat2)\(.*(O_WRONLY|O_RDWR|O_CREAT|O_TRUNC)|(creat|truncate|mkdir|mkdirat|rename|renameat|renameat2|unlink|unlinkat|rmdir|link|linkat|symlink|symlinkat)\(' "$work"/trace.* \
    | grep -vE '= -1 ' | grep -vE '"/dev/' || true)
[ -z "$changes" ] || fail "the program changed files:
$changes"

made=$(cd "$user" && find . -mindepth 1 ! -path ./home ! -path ./runtime)
[ -z "$made" ] || fail "the program left files behind: $made"

echo "writes nothing: no file created, written or removed; no output for options"
