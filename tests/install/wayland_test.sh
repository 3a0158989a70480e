#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Pavonne developers
# SPDX-License-Identifier: MIT

# Runs the program on Qt's Wayland platform under a headless Weston of the test's own, and asks
# the compositor's scene graph whether the main window is there: a mapped top-level view of the
# program's process with its caption and the program's id.
#   wayland_test.sh PROGRAM QT_PLUGIN_DIR APP_ID VERSION
set -uo pipefail

program=${1:?program}
pluginDir=${2:?Qt plugin dir}
id=${3:?app id}
caption=" Pavonne:  Version ${4:?version}"

source "$(dirname "$0")/../support/testlib.sh"

command -v weston >/dev/null || skip "weston is not installed"
command -v weston-debug >/dev/null || skip "weston-debug (package weston) is not installed"
[ -e "$pluginDir/platforms/libqwayland-generic.so" ] \
    || skip "Qt's Wayland platform plugin (qt6-wayland) is not installed in $pluginDir"

# The compositor's socket lives in a runtime folder only this user can enter, as Wayland asks.
makeWork
runtime=$XDG_RUNTIME_DIR
weston=
pid=
endAtExit weston
endAtExit pid KILL

socket=pavonne-test
weston --backend=headless-backend.so --socket="$socket" --idle-time=0 --no-config --debug \
    --log="$runtime/weston.log" >"$runtime/weston.out" 2>&1 &
weston=$!
for _ in $(seq 100); do
    [ -S "$runtime/$socket" ] && break
    kill -0 "$weston" 2>/dev/null || break
    sleep 0.1
done
if [ ! -S "$runtime/$socket" ]; then
    skip "this machine cannot start a headless Weston:
$(tail -n 5 "$runtime/weston.out" "$runtime/weston.log" 2>/dev/null)"
fi

# No X display to fall back on: the window is Wayland's or nothing.
unset DISPLAY
export WAYLAND_DISPLAY=$socket QT_QPA_PLATFORM=wayland
"$program" 2>"$runtime/program.log" &
pid=$!

# The splash goes first; the main window follows about two seconds later.
found=
for _ in $(seq 75); do
    kill -0 "$pid" 2>/dev/null || fail "the program ended: $(tail -n 5 "$runtime/program.log")"
    if timeout 5 weston-debug scene-graph 2>/dev/null \
        | grep -F "role xdg_toplevel, PID $pid," | grep -qF "top-level window '$caption' of $id"; then
        found=yes
        break
    fi
    sleep 0.2
done
[ -n "$found" ] || fail "weston shows no main window of the program after 15 s:
$(timeout 5 weston-debug scene-graph 2>&1)
program: $(tail -n 5 "$runtime/program.log")"

echo "wayland: the main window is a top-level view of weston"
