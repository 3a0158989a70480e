#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Pavonne developers
# SPDX-License-Identifier: MIT

# Runs a command on an X server of its own (Xvfb), so that window tests run on a real display,
# side by side, without a desktop.
#
# The command gets only what it relies on from here: its own display, its own runtime folder and
# temporary folder, and no session bus (an address with nothing behind it, so that no bus launcher
# starts one that would outlive the test). What a desktop session puts in the environment is
# cleared: scale factors, themes, input methods, the session manager, accessibility switches. A
# test that needs one of these sets it itself.
#
# With PAVONNE_TEST_DESKTOP=1 the display looks like a desktop instead: a window manager (openbox)
# runs on it, and the command gets a private session bus.
set -uo pipefail

source "$(dirname "$0")/testlib.sh"

makeWork
if ! startXvfb "$work"; then
    echo "on-xvfb: Xvfb did not start:" >&2
    cat "$work/xvfb.log" >&2
    exit 1
fi
windowManager=
bus=
endAtExit bus
endAtExit windowManager

export DISPLAY=$xvfbDisplay
export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY
unset QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_AUTO_SCREEN_SCALE_FACTOR QT_ENABLE_HIGHDPI_SCALING \
    QT_SCALE_FACTOR_ROUNDING_POLICY QT_FONT_DPI QT_USE_PHYSICAL_DPI GDK_SCALE GDK_DPI_SCALE \
    QT_QPA_PLATFORMTHEME QT_STYLE_OVERRIDE QT_IM_MODULE GTK_IM_MODULE XMODIFIERS \
    QT_ACCESSIBILITY QT_LINUX_ACCESSIBILITY_ALWAYS_ON AT_SPI_BUS_ADDRESS NO_AT_BRIDGE \
    SESSION_MANAGER XDG_SESSION_TYPE XDG_CURRENT_DESKTOP XDG_SESSION_DESKTOP DESKTOP_SESSION \
    KDE_FULL_SESSION GNOME_DESKTOP_SESSION_ID QT_LOGGING_RULES QT_MESSAGE_PATTERN
export DBUS_SESSION_BUS_ADDRESS=unix:path=$work/no-session-bus

if [ "${PAVONNE_TEST_DESKTOP:-}" = 1 ]; then
    { read -r address && read -r bus; } < <(dbus-daemon --session --fork --print-address=1 --print-pid=1)
    [ -n "$bus" ] || { echo "on-xvfb: no session bus" >&2; exit 1; }
    export DBUS_SESSION_BUS_ADDRESS=$address
    # Its settings and log stay in the work folder, away from the home the test may look at.
    XDG_CONFIG_HOME=$work/wm XDG_CACHE_HOME=$work/wm XDG_DATA_HOME=$work/wm \
        openbox --sm-disable >"$work/openbox.log" 2>&1 &
    windowManager=$!
    # Managing the display, it names its check window on the root window.
    for _ in $(seq 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
        sleep 0.05
    done
    if ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
        echo "on-xvfb: openbox did not start:" >&2
        cat "$work/openbox.log" >&2
        exit 1
    fi
fi

"$@"
