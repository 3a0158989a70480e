#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Pavonne developers
# SPDX-License-Identifier: MIT

# While About is up, a click on the main window it blocks brings About forward with the keyboard:
# thirty clicks, and after each the keyboard must be About's, which the Space bar on its OK shows
# by hiding it. Help, About by its access keys then shows it again, which shows in turn that the
# main window has the keyboard back. (openbox minimises the main window with About, so About
# minimised is brought back from the task list, as windowactions_test.sh does.)
#   aboutforward_test.sh PROGRAM
# Run it on an X server of its own (tests/support/on-xvfb.sh); openbox is started here unless a
# window manager already runs there.
set -uo pipefail

program=${1:?program}

source "$(dirname "$0")/../support/testlib.sh"

requireTools xdotool xwininfo

makeWork
pid=
endAtExit pid KILL

ensureWindowManager

startProgram "$program" "$work/program.log"

openAbout() {
    xdotool key alt+h && xdotool key a || fail "xdotool could not type"
}

openAbout
about=$(mappedWindow 10 "$pid" "About Pavonne")
[ -n "$about" ] || fail "Help, About showed no About window"
waitFor 5 hasFocus "$about" || fail "About did not take the keyboard when it was shown"

# A point of the main window that About does not cover: its left edge, by the red field.
eval "$(xdotool getwindowgeometry --shell "$mainWindow")"
clickX=12
clickY=$((HEIGHT - 24))

tries=30
failed=()
for try in $(seq "$tries"); do
    xdotool mousemove --window "$mainWindow" "$clickX" "$clickY" click 1 \
        || fail "xdotool could not click"
    if ! waitFor 3 isMapped "$about" || ! waitFor 3 hasFocus "$about"; then
        failed+=("try $try: About did not come forward")
        # The keyboard is given back by hand, so that the next try starts as this one did.
        xdotool windowactivate --sync "$about" 2>/dev/null
        waitFor 3 hasFocus "$about" || fail "About could not be given the keyboard again"
        continue
    fi
    xdotool key space || fail "xdotool could not type"
    if ! waitFor 3 eval '! isMapped "$about"'; then
        failed+=("try $try: the Space bar did not reach About's OK")
        continue
    fi
    openAbout
    waitFor 5 isMapped "$about" && waitFor 5 hasFocus "$about" \
        || fail "try $try: Help, About did not show About again with the keyboard"
done
kill -0 "$pid" 2>/dev/null || fail "the program ended"
[ ${#failed[@]} -eq 0 ] || fail "${#failed[@]} of $tries tries failed: ${failed[*]}"
echo "PASS: $tries clicks on the main window brought About forward with the keyboard"
