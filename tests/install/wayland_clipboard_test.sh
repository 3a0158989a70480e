#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Pavonne developers
# SPDX-License-Identifier: MIT

# Copy and Paste between the program and other programs on a Wayland desktop: Weston with a seat
# (its x11 backend, on a private Xvfb, since headless Weston has none), the program either on
# Qt's Wayland platform (wayland) or as an X client of Weston's XWayland (xwayland). The other
# programs are wl-copy and wl-paste, and under XWayland xclip as well. Keys and clicks are real:
# xdotool on the Xvfb reaches the program through Weston.
#   wayland_clipboard_test.sh wayland|xwayland PROGRAM QT_PLUGIN_DIR VERSION
set -uo pipefail

mode=${1:?wayland or xwayland}
program=${2:?program}
pluginDir=${3:?Qt plugin dir}
caption=" Pavonne:  Version ${4:?version}"

source "$(dirname "$0")/../support/testlib.sh"
testCase=$mode
showOnFailure() {
    [ -n "${work:-}" ] && tail -n 5 "$work/program.log" "$work/weston.log" >&2 2>/dev/null
}

requireTools weston weston-debug wl-copy wl-paste Xvfb xdotool xclip
[ "$mode" = wayland ] || command -v Xwayland >/dev/null || skip "Xwayland is not installed"
[ -e "$pluginDir/platforms/libqwayland-generic.so" ] \
    || skip "Qt's Wayland platform plugin (qt6-wayland) is not installed in $pluginDir"

makeWork
startXvfb "$work" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
weston=
pid=
endAtExit weston
endAtExit pid KILL
outer=$xvfbDisplay

socket=pavonne-test
DISPLAY=$outer weston --backend=x11-backend.so --use-pixman --width=1024 --height=768 \
    --socket="$socket" --idle-time=0 --no-config --xwayland --debug --log="$work/weston.log" \
    >"$work/weston.out" 2>&1 &
weston=$!
waitFor 10 test -S "$XDG_RUNTIME_DIR/$socket" \
    || skip "this machine cannot start Weston's x11 backend:
$(tail -n 5 "$work/weston.out" "$work/weston.log" 2>/dev/null)"
export WAYLAND_DISPLAY=$socket
# XWayland's display, as Weston reports it; Weston starts the server when a client first comes.
xwaylandDisplay() {
    xwayland=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$work/weston.log" \
        | head -n 1)
    [ -n "$xwayland" ]
}
xwayland=
[ "$mode" = wayland ] || waitFor 10 xwaylandDisplay

onWayland() {
    DISPLAY=$outer "$@"
}
onXwayland() {
    DISPLAY=$xwayland "$@"
}

if [ "$mode" = wayland ]; then
    (unset DISPLAY; QT_QPA_PLATFORM=wayland exec "$program") 2>"$work/program.log" &
else
    [ -n "$xwayland" ] || fail "Weston started no XWayland"
    (unset WAYLAND_DISPLAY; DISPLAY=$xwayland QT_QPA_PLATFORM=xcb exec "$program") \
        2>"$work/program.log" &
fi
pid=$!

# Where the swatch is on Weston's output: a click there gives the window the keyboard focus
# without touching a control. wl-copy and wl-paste take the focus for a moment on each run.
swatchAt=
findWindow() {
    kill -0 "$pid" 2>/dev/null || fail "the program ended"
    if [ "$mode" = wayland ]; then
        # The view's lower right corner, inside the decoration's 3-pixel border.
        local corner
        corner=$(timeout 5 weston-debug scene-graph 2>/dev/null \
            | grep -A1 -F "top-level window '$caption'" \
            | sed -n 's/.*position: ([0-9-]*, [0-9-]*) -> (\([0-9]*\), \([0-9]*\)).*/\1 \2/p')
        [ -n "$corner" ] || return 1
        set -- $corner
        swatchAt="$(($1 - 3 - 87)) $(($2 - 3 - 92))"
    else
        local window position
        window=$(onXwayland xdotool search --all --onlyvisible --pid "$pid" --name "Pavonne:" \
            2>/dev/null | head -n 1)
        [ -n "$window" ] || return 1
        position=$(onXwayland xdotool getwindowgeometry "$window" \
            | sed -n 's/.*Position: \([0-9]*\),\([0-9]*\).*/\1 \2/p')
        [ -n "$position" ] || return 1
        set -- $position
        swatchAt="$(($1 + 372)) $(($2 + 83))"
    fi
}
# The splash goes after about two seconds.
waitFor 20 findWindow || fail "no main window on Weston after 20 s"
sleep 0.5
findWindow

focusWindow() {
    onWayland xdotool mousemove 0 0 && onWayland xdotool mousemove $swatchAt click 1 \
        && sleep 0.3 || fail "xdotool could not click"
}
keys() {
    focusWindow
    onWayland xdotool "$@" || fail "xdotool could not type"
    sleep 0.3
}
waylandReads() {
    [ "$(timeout 5 wl-paste --no-newline 2>/dev/null)" = "$1" ]
}
xwaylandReads() {
    [ "$(onXwayland timeout 5 xclip -o -selection clipboard -t UTF8_STRING 2>/dev/null)" = "$1" ]
}

# Another program's copy first: on the X side under XWayland, where Weston bridges it.
if [ "$mode" = xwayland ]; then
    printf 'other text' | onXwayland xclip -selection clipboard -i
    waitFor 5 waylandReads "other text" || fail "the bridge did not carry xclip's copy"
else
    wl-copy "other text"
    waitFor 5 waylandReads "other text" || fail "wl-copy's text is not on the clipboard"
fi

# txtRed has had the focus since the window showed, its text selected: 200 makes C80000.
keys type --delay 50 200
keys key ctrl+c
waitFor 5 waylandReads C80000 || fail "after Copy, wl-paste reads \"$(timeout 5 wl-paste -n)\""
if [ "$mode" = xwayland ]; then
    xwaylandReads C80000 || fail "after Copy, xclip reads something else"
fi

# Paste from a Wayland program, then Copy again: the field holds the first six characters.
wl-copy "00FF00 and more"
waitFor 5 waylandReads "00FF00 and more" || fail "wl-copy's text is not on the clipboard"
keys key ctrl+v
keys key ctrl+c
waitFor 5 waylandReads 00FF00 || fail "after Paste and Copy, wl-paste reads \"$(timeout 5 wl-paste -n)\""

kill -0 "$weston" 2>/dev/null || fail "Weston died"
kill -0 "$pid" 2>/dev/null || fail "the program died"
echo "PASS ($mode): Copy and Paste round-trip with wl-copy and wl-paste"
