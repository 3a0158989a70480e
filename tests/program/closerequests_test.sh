#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Pavonne developers
# SPDX-License-Identifier: MIT

# Every close request around About counts, the first one included, with an accessibility client
# reading the windows as on a GNOME desktop: the program's accessibility is on, on a private
# session bus with its accessibility bus, and TREEREADER reads its whole window tree over AT-SPI
# between the steps, while xdotool sends the keys and clicks through XTEST. Thirty tries:
#   main:  Help, About by its access keys; Space or Enter on OK; a pause of 0.3 or 2 s; a close
#          request to the main window, which must end the program.
#   about: with the program running, Help, About; a click on the main window; a close request to
#          About, which must unload it.
#   closerequests_test.sh main|about PROGRAM CLOSEWINDOW TREEREADER
# Run it on an X server of its own (tests/support/on-xvfb.sh); openbox is started here unless a
# window manager already runs there. Skipped (77) without dbus-daemon or the accessibility bus.
set -uo pipefail

scenario=${1:?main or about}
program=${2:?program}
closeWindow=${3:?closewindow tool}
treeReader=${4:?treereader tool}

source "$(dirname "$0")/../support/testlib.sh"
testCase=$scenario

requireTools dbus-daemon xdotool xwininfo

makeWork
bus=
pid=
endAtExit pid KILL
# The accessibility bus and its registry were started by this bus and end with it.
endAtExit bus

ensureWindowManager

unset AT_SPI_BUS_ADDRESS QT_ACCESSIBILITY NO_AT_BRIDGE
{ read -r address && read -r bus; } < <(dbus-daemon --session --fork --print-address=1 --print-pid=1)
[ -n "$bus" ] || fail "no private session bus"
export DBUS_SESSION_BUS_ADDRESS=$address
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

readTree() {
    "$treeReader" "$pid" >/dev/null 2>"$work/reader.log"
    case $? in
    0) ;;
    2) skip "no accessibility bus: $(cat "$work/reader.log") (at-spi2-core; scripts/dev.sh installs it)" ;;
    *) fail "try $try: the window tree could not be read: $(cat "$work/reader.log")" ;;
    esac
}
exists() {
    xwininfo -id "$1" >/dev/null 2>&1
}
showAbout() {
    xdotool key alt+h && xdotool key a || fail "xdotool could not type"
    about=$(mappedWindow 10 "$pid" "About Pavonne")
    [ -n "$about" ] || fail "try $try: Help, About showed no About window"
    waitFor 5 hasFocus "$about" || fail "try $try: About did not take the keyboard"
}
tries=30
lost=()
case "$scenario" in
main)
    for try in $(seq "$tries"); do
        # Space and Enter take turns on OK, and every third pause is the longer one.
        key=space
        [ $((try % 2)) -eq 0 ] && key=Return
        pause=0.3
        [ $((try % 3)) -eq 0 ] && pause=2
        startProgram "$program" "$work/program.log"
        readTree
        showAbout
        readTree
        xdotool key "$key" || fail "xdotool could not type"
        waitFor 5 eval '! isMapped "$about"' || fail "try $try: $key on OK did not hide About"
        readTree
        sleep "$pause"
        "$closeWindow" "$mainWindow" || fail "try $try: the close request was not sent"
        if ! awaitEnd 5 "$pid"; then
            lost+=("try $try ($key, ${pause} s)")
            # A second request, so that the next try starts afresh.
            "$closeWindow" "$mainWindow"
            awaitEnd 5 "$pid" || { kill -KILL "$pid"; wait "$pid"; }
        fi
        pid=
    done
    ;;
about)
    startProgram "$program" "$work/program.log"
    eval "$(xdotool getwindowgeometry --shell "$mainWindow")"
    for try in $(seq "$tries"); do
        readTree
        showAbout
        readTree
        # The main window's left edge, which About does not cover.
        xdotool mousemove --window "$mainWindow" 12 $((HEIGHT - 24)) click 1 \
            || fail "xdotool could not click"
        readTree
        sleep 0.3
        "$closeWindow" "$about" || fail "try $try: the close request was not sent"
        # Its close box unloads About: its window goes.
        if ! waitFor 5 eval '! exists "$about"'; then
            lost+=("try $try")
            "$closeWindow" "$about"
            waitFor 5 eval '! exists "$about"' || fail "try $try: a second close request left About"
        fi
        waitFor 5 hasFocus "$mainWindow" || xdotool windowactivate --sync "$mainWindow" \
            || fail "try $try: the main window did not get the keyboard back"
    done
    kill -0 "$pid" 2>/dev/null || fail "the program ended"
    ;;
*)
    fail "unknown scenario"
    ;;
esac
[ ${#lost[@]} -eq 0 ] || fail "the first close request was lost in ${#lost[@]} of $tries tries: ${lost[*]}"
echo "PASS ($scenario): $tries first close requests, each one acted on"
