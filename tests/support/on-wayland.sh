#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Pavonne developers
# SPDX-License-Identifier: MIT

# Runs a command as a native Wayland client of a compositor of its own, nested in an X server of
# its own (Xvfb), so that xdotool's real keys and clicks on that X server reach the compositor's
# focused window, as a user's would:
#   on-wayland.sh mutter|kwin|weston COMMAND...
# GNOME's mutter, KDE's KWin and Weston each draw differently: mutter and Weston leave the frame
# to the client, KWin draws its own. The command gets WAYLAND_DISPLAY and QT_QPA_PLATFORM=wayland,
# no DISPLAY (so nothing falls back on X11), PAVONNE_INPUT_DISPLAY (the X display to send input to)
# and PAVONNE_COMPOSITOR (the compositor's name), a runtime folder of its own, and no session bus.
# What a desktop session leaves in the environment is cleared, as on-xvfb.sh does. Exits 77
# (skipped) with the reason when the compositor is not installed or cannot start here.
# PAVONNE_OUTPUT_SCALE=2 gives the compositor's output twice the density, as on a high-density
# screen (mutter and Weston).
set -uo pipefail

compositor=${1:?mutter, kwin or weston}
shift

source "$(dirname "$0")/testlib.sh"

case "$compositor" in
mutter) binary=mutter ;;
kwin) binary=kwin_wayland ;;
weston) binary=weston ;;
*)
    echo "on-wayland: no such compositor: $compositor" >&2
    exit 2
    ;;
esac
scale=${PAVONNE_OUTPUT_SCALE:-1}
[ "$scale" = 1 ] || [ "$compositor" != kwin ] || skip "the output scale is set for mutter and Weston only"
command -v "$binary" >/dev/null || skip "$binary is not installed (scripts/dev.sh installs it)"
command -v dbus-run-session >/dev/null || skip "dbus-run-session (package dbus) is not installed"

unset QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_AUTO_SCREEN_SCALE_FACTOR QT_ENABLE_HIGHDPI_SCALING \
    QT_SCALE_FACTOR_ROUNDING_POLICY QT_FONT_DPI QT_USE_PHYSICAL_DPI GDK_SCALE GDK_DPI_SCALE \
    QT_QPA_PLATFORMTHEME QT_STYLE_OVERRIDE QT_IM_MODULE GTK_IM_MODULE XMODIFIERS \
    QT_ACCESSIBILITY QT_LINUX_ACCESSIBILITY_ALWAYS_ON AT_SPI_BUS_ADDRESS NO_AT_BRIDGE \
    SESSION_MANAGER XDG_SESSION_TYPE XDG_CURRENT_DESKTOP XDG_SESSION_DESKTOP DESKTOP_SESSION \
    KDE_FULL_SESSION GNOME_DESKTOP_SESSION_ID QT_LOGGING_RULES QT_MESSAGE_PATTERN \
    QT_WAYLAND_DECORATION QT_WAYLAND_DISABLE_WINDOWDECORATION QT_WAYLAND_SHELL_INTEGRATION \
    QT_WAYLAND_CLIENT_BUFFER_INTEGRATION \
    WAYLAND_DISPLAY WAYLAND_SOCKET

makeWork
startXvfb "$work" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
server=
# The compositor runs in a session of its own, with the bus and helpers it starts: all of them end
# with it.
endServer() {
    [ -n "$server" ] || return 0
    kill -TERM -- "-$server" 2>/dev/null
    waitFor 5 eval '! kill -0 -- "-$server" 2>/dev/null' || kill -KILL -- "-$server" 2>/dev/null
    wait "$server" 2>/dev/null
    return 0
}
atExit endServer
socket=pavonne-$compositor
log=$work/compositor.log
# Each compositor gets a session bus of its own, which it wants for its settings and services,
# and nothing of the user's configuration.
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache HOME=$work
case "$compositor" in
mutter)
    DISPLAY=$xvfbDisplay MUTTER_DEBUG_DUMMY_MODE_SPECS=1280x900 MUTTER_DEBUG_DUMMY_MONITOR_SCALES=$scale \
        setsid dbus-run-session -- mutter --nested --wayland --no-x11 --wayland-display="$socket" \
        >"$log" 2>&1 &
    ;;
kwin)
    # Debian's binary carries a file capability that a container may refuse to execute; a plain
    # copy of it runs the same compositor without it.
    cp "$(command -v kwin_wayland)" "$work/kwin_wayland"
    DISPLAY=$xvfbDisplay LIBGL_ALWAYS_SOFTWARE=1 KWIN_COMPOSE=Q \
        setsid dbus-run-session -- "$work/kwin_wayland" --x11-display "$xvfbDisplay" --socket "$socket" \
        --width 1280 --height 900 >"$log" 2>&1 &
    ;;
weston)
    # No panel and no on-screen keyboard: only the program's windows on the output.
    printf '[core]\nidle-time=0\n[shell]\npanel-position=none\n[input-method]\npath=\n' \
        >"$work/weston.ini"
    # Its size is in units of the scale: the output takes the same 1280 x 900 pixels of the X screen.
    DISPLAY=$xvfbDisplay setsid weston --backend=x11-backend.so --use-pixman \
        --width=$((1280 / scale)) --height=$((900 / scale)) --scale="$scale" --socket="$socket" --config="$work/weston.ini" >"$log" 2>&1 &
    ;;
esac
server=$!
if ! waitFor 20 test -S "$XDG_RUNTIME_DIR/$socket"; then
    skip "$compositor could not start here: $(tail -n 5 "$log")"
fi

export WAYLAND_DISPLAY=$socket QT_QPA_PLATFORM=wayland PAVONNE_INPUT_DISPLAY=$xvfbDisplay \
    PAVONNE_COMPOSITOR=$compositor PAVONNE_COMPOSITOR_LOG=$log
export DBUS_SESSION_BUS_ADDRESS=unix:path=$work/no-session-bus
unset DISPLAY
"$@"
