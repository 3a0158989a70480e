#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Pavonne developers
# SPDX-License-Identifier: MIT

# Ends the built program the ways a user can, as a process of its own on the current display, and
# checks that it exits with status 0 and leaves no window behind.
#   exit_test.sh menu|close|close-after-about|close-during-about PROGRAM CLOSEWINDOW
# Run it on an X server of its own (tests/support/on-xvfb.sh). No window manager runs there, so the
# keyboard focus is given with xdotool and the close box is played by CLOSEWINDOW.
set -uo pipefail

scenario=${1:?scenario}
program=${2:?program}
closeWindow=${3:?closewindow tool}

source "$(dirname "$0")/../support/testlib.sh"
testCase=$scenario

makeWork
pid=
endAtExit pid KILL

# The program's top-level windows that are mapped and carry this title.
visibleWindow() {
    xdotool search --all --onlyvisible --pid "$pid" --name "$1" 2>/dev/null
}
isHidden() {
    [ -z "$(visibleWindow "$1")" ]
}

"$program" &
pid=$!

mainWindow=$(mappedWindow 15 "$pid" "Pavonne:")
[ -n "$mainWindow" ] || fail "the main window was not mapped within 15 s"
kill -0 "$pid" 2>/dev/null || fail "the program ended by itself"
xdotool windowfocus --sync "$mainWindow" || fail "could not give the main window the focus"

case "$scenario" in
menu)
    # File, Exit with its access keys, as a user types them.
    xdotool key alt+f && xdotool key e || fail "xdotool could not type"
    ;;
close)
    "$closeWindow" "$mainWindow" || fail "the close request was not sent"
    ;;
close-after-about)
    xdotool key alt+h && xdotool key a || fail "xdotool could not type"
    about=$(mappedWindow 10 "$pid" "About Pavonne")
    [ -n "$about" ] || fail "Help, About showed no About window"
    # A click on OK, at the middle of the button.
    xdotool mousemove --window "$about" 150 108 click 1 || fail "xdotool could not click"
    waitFor 10 isHidden "About Pavonne" || fail "OK did not hide the About window"
    # Hidden, not unloaded: its window is still there for the next About command.
    xdotool search --all --pid "$pid" --name "About Pavonne" >/dev/null \
        || fail "OK unloaded the About window instead of hiding it"
    "$closeWindow" "$mainWindow" || fail "the close request was not sent"
    ;;
close-during-about)
    xdotool key alt+h && xdotool key a || fail "xdotool could not type"
    timeout 10 xdotool search --all --sync --onlyvisible --pid "$pid" --name "About Pavonne" \
        >/dev/null || fail "Help, About showed no About window"
    # The main window is blocked by About, yet a close request to it ends the program.
    "$closeWindow" "$mainWindow" || fail "the close request was not sent"
    ;;
*)
    fail "unknown scenario"
    ;;
esac

# The program has 10 s to end; a timer that runs out first is a program that hangs.
awaitEnd 10 "$pid" || fail "the program was still running 10 s later"
status=$endStatus
endedPid=$pid
pid=

[ "$status" -eq 0 ] || fail "the program exited with status $status"
# The server destroys a client's windows when it goes; none may be left under the program's id.
left=$(xdotool search --pid "$endedPid" 2>/dev/null; xdotool search --name "Pavonne" 2>/dev/null)
[ -z "$left" ] || fail "windows left behind: $left"
echo "PASS ($scenario): exit status 0, no window left"
