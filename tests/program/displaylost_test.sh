#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Pavonne developers
# SPDX-License-Identifier: MIT

# Ends the X server while Paste waits on a clipboard owner that never answers, and checks that
# the program ends at once rather than after the wait.
#   displaylost_test.sh PROGRAM CLIPBOARDPEER
# Starts an Xvfb of its own, since the test ends it.
set -uo pipefail

program=${1:?program}
peer=${2:?clipboardpeer}
# The paste's own bound is 1 s; an end later than this waited for it.
promptMs=700

source "$(dirname "$0")/../support/testlib.sh"

makeWork
startXvfb "$work" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
pid=
peerPid=
endAtExit pid KILL
endAtExit peerPid KILL
export DISPLAY=$xvfbDisplay QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY

"$peer" stuck >"$work/peer.out" 2>&1 &
peerPid=$!
waitFor 10 grep -qx ready "$work/peer.out" || fail "the stuck owner did not take the clipboard"

startProgram "$program" "$work/program.log"
xdotool key ctrl+v || fail "xdotool could not type"
sleep 0.2

start=$(date +%s%N)
# TERM, not KILL: a killed server leaves its lock and socket in /tmp, where the next server to take
# that display number would have to clear them. To the program the connection ends alike.
kill -TERM "$xvfb"
wait "$xvfb" 2>/dev/null
xvfb=
awaitEnd 10 "$pid" || fail "the program was still running 10 s after the X server went"
status=$endStatus
tookMs=$((($(date +%s%N) - start) / 1000000))
pid=
[ "$tookMs" -le "$promptMs" ] || fail "the program took $tookMs ms to end"
[ "$status" -ne 0 ] || fail "the program reported success with its display gone"
echo "PASS: ended $tookMs ms after the X server, status $status"
