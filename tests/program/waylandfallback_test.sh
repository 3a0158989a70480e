#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Pavonne developers
# SPDX-License-Identifier: MIT

# In a Wayland session whose compositor is gone, with a working X display, Qt falls back to X: the
# program starts there, and its standard error stays as clean as on X alone. Qt's own notes of the
# failed Wayland attempt are dropped, and nothing else is: a user who asks Qt to report its plugin
# loading hears all of it.
#   waylandfallback_test.sh PROGRAM
# Run it on an X server of its own (tests/support/on-xvfb.sh).
set -uo pipefail

program=$(realpath "${1:?program}")

source "$(dirname "$0")/../support/testlib.sh"

makeWork
pid=
endAtExit pid KILL

# case name | env's words | what the standard error must hold, in order (empty: nothing at all)
cases=(
    "compositor named, not running|-u QT_QPA_PLATFORM XDG_SESSION_TYPE=wayland WAYLAND_DISPLAY=pavonne-none|"
    "default compositor, not running|-u QT_QPA_PLATFORM -u WAYLAND_DISPLAY XDG_SESSION_TYPE=wayland|"
    "Wayland then X, as the user asked|-u XDG_SESSION_TYPE WAYLAND_DISPLAY=pavonne-none QT_QPA_PLATFORM=wayland;xcb|"
    "plugin loading reported|-u QT_QPA_PLATFORM XDG_SESSION_TYPE=wayland WAYLAND_DISPLAY=pavonne-none QT_LOGGING_RULES=qt.qpa.plugin=true|Failed to create wl_display;Could not load the Qt platform plugin \"wayland\";Attempting to load Qt platform plugin \"xcb\""
)

for row in "${cases[@]}"; do
    IFS='|' read -r testCase settings expected <<<"$row"
    # shellcheck disable=SC2086 # the settings are words for env
    env $settings "$program" 2>"$work/stderr" &
    pid=$!
    window=$(mappedWindow 15 "$pid" "Pavonne:")
    [ -n "$window" ] || fail "the main window was not mapped within 15 s: $(cat "$work/stderr")"
    kill -TERM "$pid"
    awaitEnd 10 "$pid" || fail "the program did not end on SIGTERM"
    pid=
    if [ -z "$expected" ]; then
        [ ! -s "$work/stderr" ] || fail "it printed on the standard error: $(cat "$work/stderr")"
    else
        # Each in turn, after the one before it.
        rest=$(cat "$work/stderr")
        IFS=';' read -r -a parts <<<"$expected"
        for part in "${parts[@]}"; do
            case "$rest" in
            *"$part"*) rest=${rest#*"$part"} ;;
            *) fail "the standard error does not say, in order: $part; it holds: $(cat "$work/stderr")" ;;
            esac
        done
    fi
    echo "PASS ($testCase)"
done
