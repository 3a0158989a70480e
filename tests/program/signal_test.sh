#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Pavonne developers
# SPDX-License-Identifier: MIT

# Ends the built program with a signal, as a logout or a terminal does, after Copy, and checks that
# it ends as File > Exit does: in time, with no window left, and with the copied value handed to
# the clipboard manager when one runs. The status is the signal's own (128 + its number in the
# shell's terms), as without a handler.
#   signal_test.sh TERM|INT|HUP manager|no-manager PROGRAM CLIPBOARDPEER
# Run it on an X server of its own (tests/support/on-xvfb.sh); the keyboard focus is given with xdotool.
set -uo pipefail

signal=${1:?signal}
manager=${2:?manager or no-manager}
program=${3:?program}
peer=${4:?clipboardpeer}
source "$(dirname "$0")/../support/testlib.sh"
testCase="$signal, $manager"

makeWork
pid=
managerPid=
endAtExit pid KILL
endAtExit managerPid

clipboardReads() {
    [ "$(timeout 5 xclip -o -selection clipboard 2>/dev/null)" = "$1" ]
}

if [ "$manager" = manager ]; then
    "$peer" manager >"$work/manager.out" 2>&1 &
    managerPid=$!
    waitFor 10 grep -qx ready "$work/manager.out" || fail "the clipboard manager did not start"
fi

# A terminal's Ctrl+C reaches a program in the foreground; one started with & ignores SIGINT
# unless it sets its own handler, which is what is under test.
startProgram "$program" "$work/program.log"

# txtRed has the focus with its text selected: 200 makes the colour C80000; Ctrl+C copies it.
xdotool type --delay 50 200 && xdotool key ctrl+c || fail "xdotool could not type"
waitFor 10 clipboardReads C80000 || fail "Copy did not put C80000 on the clipboard"

kill "-$signal" "$pid"
awaitEnd 10 "$pid" || fail "the program was still running 10 s after SIG$signal"
status=$endStatus
endedPid=$pid
pid=

expected=$((128 + $(kill -l "$signal")))
[ "$status" -eq "$expected" ] || fail "exit status $status, not $expected
$(cat "$work/program.log")"
left=$(xdotool search --pid "$endedPid" 2>/dev/null)
[ -z "$left" ] || fail "windows left behind: $left"

if [ "$manager" = manager ]; then
    grep -qx "saved C80000" "$work/manager.out" || fail "the clipboard manager was not handed C80000:
$(cat "$work/manager.out")"
    clipboardReads C80000 || fail "the copied value did not outlive the program"
fi
echo "PASS ($testCase): status $status, no window left"
