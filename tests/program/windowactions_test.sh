#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Pavonne developers
# SPDX-License-Identifier: MIT

# What a window manager offers on the program's windows: openbox on the test's display, asked
# through _NET_WM_ALLOWED_ACTIONS, the list it builds from the windows' hints and draws its
# buttons and window menu from. The main window can be minimised and closed but neither resized
# nor maximised; About, fixed and modal, can only be moved and closed. openbox still offers full
# screen on any window, and a pager can ask for either state: the window keeps its size. openbox
# offers minimise on every window whatever its hints say, so About's hints are read as well, which
# other window managers follow; and when About is minimised all the same, bringing back the main
# window it blocks (from a task list) brings About back with it.
#   windowactions_test.sh PROGRAM WMSTATE
# Run it on an X server of its own (tests/support/on-xvfb.sh); openbox is started here unless a
# window manager already runs there.
set -uo pipefail

program=${1:?program}
wmState=${2:?wmstate tool}

source "$(dirname "$0")/../support/testlib.sh"

requireTools xdotool

makeWork
pid=
endAtExit pid KILL

ensureWindowManager

startProgram "$program" "$work/program.log"

allowedActions() {
    xprop -id "$1" _NET_WM_ALLOWED_ACTIONS 2>/dev/null
}
hasActions() {
    allowedActions "$1" | grep -q _NET_WM_ACTION_CLOSE
}
# expectActions WINDOW NAME OFFERED NOT-OFFERED: each a space-separated list of action names.
expectActions() {
    waitFor 5 hasActions "$1" || fail "openbox lists no actions for $2"
    local actions action
    actions=$(allowedActions "$1")
    for action in $3; do
        grep -q "_NET_WM_ACTION_$action\b" <<<"$actions" || fail "$2 does not offer $action: $actions"
    done
    for action in $4; do
        grep -q "_NET_WM_ACTION_$action\b" <<<"$actions" && fail "$2 offers $action: $actions"
    done
}

expectActions "$mainWindow" "the main window" "MOVE MINIMIZE CLOSE" \
    "RESIZE MAXIMIZE_HORZ MAXIMIZE_VERT"

size() {
    xdotool getwindowgeometry "$1" | sed -n 's/.*Geometry: //p'
}
states() {
    xprop -id "$1" _NET_WM_STATE 2>/dev/null
}
normalAgain() {
    [ "$(size "$1")" = "$2" ] && ! states "$1" | grep -qE 'FULLSCREEN|MAXIMIZED'
}
mainSize=$(size "$mainWindow")
for request in fullscreen maximise; do
    "$wmState" "$mainWindow" "$request" || fail "the $request request was not sent"
    # The window manager's answer comes in its own time: wait for the state to be set and gone.
    waitFor 2 eval 'states "$mainWindow" | grep -qE "FULLSCREEN|MAXIMIZED"'
    waitFor 5 normalAgain "$mainWindow" "$mainSize" \
        || fail "after a $request request the main window is $(size "$mainWindow"), $(states "$mainWindow")"
    kill -0 "$pid" 2>/dev/null || fail "the program ended after a $request request"
done

xdotool key alt+h && xdotool key a || fail "xdotool could not type"
about=$(mappedWindow 10 "$pid" "About Pavonne")
[ -n "$about" ] || fail "Help, About showed no About window"
expectActions "$about" "About" "MOVE CLOSE" "RESIZE MAXIMIZE_HORZ MAXIMIZE_VERT"
# _MOTIF_WM_HINTS: flags, functions, decorations. Functions: move 4, minimise 8, maximise 16,
# close 32.
hints=$(xprop -id "$about" _MOTIF_WM_HINTS | sed -n 's/.* = //p')
IFS=', ' read -r hintFlags functions _ <<<"$hints"
[ $((hintFlags & 1)) = 1 ] || fail "About's hints do not name its functions: $hints"
[ $((functions & 4)) = 4 ] && [ $((functions & 32)) = 32 ] \
    || fail "About's hints do not offer move and close: $hints"
[ $((functions & 24)) = 0 ] || fail "About's hints offer minimise or maximise: $hints"

xdotool windowminimize --sync "$about" || fail "xdotool could not minimise About"
xdotool windowactivate --sync "$mainWindow" || fail "xdotool could not bring the main window back"
waitFor 5 isMapped "$about" || fail "About stayed minimised when the main window came back"
waitFor 5 eval '[ "$(xdotool getactivewindow)" = "$about" ]' \
    || fail "the blocked main window kept the focus instead of About"

kill -0 "$pid" 2>/dev/null || fail "the program ended"
echo "PASS: openbox offers what each window allows"
