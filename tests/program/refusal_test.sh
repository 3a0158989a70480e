#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Pavonne developers
# SPDX-License-Identifier: MIT

# Starts the built program where no window can be opened, and checks that it refuses clearly: status
# 1, nothing on the standard output, one line on the standard error that names what is missing and
# what to do, no advice to reinstall, no core file and no hang.
#   refusal_test.sh PROGRAM
set -uo pipefail

program=$(realpath "${1:?program}")
failures=0

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime"
# Nothing of the user's session: its compositor in its runtime folder, or a session type that has
# Qt try Wayland, would let the program start where it is meant to refuse.
export XDG_RUNTIME_DIR=$work/runtime
unset XDG_SESSION_TYPE

# An X display number with no server behind it, local socket or lock.
freeDisplay=
for number in $(seq 190 299); do
    if [ ! -e "/tmp/.X11-unix/X$number" ] && [ ! -e "/tmp/.X$number-lock" ]; then
        freeDisplay=:$number
        break
    fi
done

# case name | env's words (what it unsets first) | what the one line must say
cases=(
    "no display|-u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM|set DISPLAY or WAYLAND_DISPLAY, or run it under xvfb-run"
    "DISPLAY at no server|-u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=$freeDisplay|cannot open the X display \"$freeDisplay\"; check that its X server is running"
    "bogus platform plugin|QT_QPA_PLATFORM=bogus|no platform plugin \"bogus\"; unset QT_QPA_PLATFORM or set it to one of: "
    "bogus platform plugin with options|QT_QPA_PLATFORM=bogus:size=2|no platform plugin \"bogus\"; unset QT_QPA_PLATFORM or set it to one of: "
    "X named with options, at no server|-u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb:nothing=1 DISPLAY=$freeDisplay|cannot open the X display \"$freeDisplay\"; check that its X server is running"
    "a framebuffer that is not there|-u WAYLAND_DISPLAY QT_QPA_PLATFORM=linuxfb:fb=/dev/pavonne-none DISPLAY=$freeDisplay|Qt's platform \"linuxfb\" found no screen to show a window on"
    "Wayland without a compositor|-u DISPLAY WAYLAND_DISPLAY=pavonne-none QT_QPA_PLATFORM=wayland|cannot connect to the Wayland compositor \"pavonne-none\"; check that it is running"
    "Wayland session, no runtime folder|-u DISPLAY -u XDG_RUNTIME_DIR -u QT_QPA_PLATFORM WAYLAND_DISPLAY=pavonne-none XDG_SESSION_TYPE=wayland|cannot connect to the Wayland compositor \"pavonne-none\" (looked for in XDG_RUNTIME_DIR, which is not set)"
    "Wayland session, no display at all|-u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_SESSION_TYPE=wayland|cannot connect to the Wayland compositor \"wayland-0\" (the default, as WAYLAND_DISPLAY is not set), and DISPLAY is not set"
    "Wayland session, nothing set, no runtime folder|-u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_RUNTIME_DIR XDG_SESSION_TYPE=wayland|\"wayland-0\" (the default, as WAYLAND_DISPLAY is not set; looked for in XDG_RUNTIME_DIR, which is not set)"
    "both displays dead|-u QT_QPA_PLATFORM DISPLAY=$freeDisplay WAYLAND_DISPLAY=pavonne-none|nor open the X display \"$freeDisplay\""
)

for row in "${cases[@]}"; do
    IFS='|' read -r name settings expected <<<"$row"
    folder=$work/run
    rm -rf "$folder" && mkdir "$folder"
    # shellcheck disable=SC2086 # the settings are words for env
    (cd "$folder" && ulimit -c unlimited && exec timeout -s KILL 15 env $settings "$program") \
        >"$work/stdout" 2>"$work/stderr"
    status=$?
    problems=()
    [ "$status" -eq 1 ] || problems+=("status $status, not 1")
    [ ! -s "$work/stdout" ] || problems+=("printed on the standard output")
    lines=$(wc -l <"$work/stderr")
    [ "$lines" -eq 1 ] || problems+=("$lines lines on the standard error, not one")
    grep -qF "pavonne: " "$work/stderr" || problems+=("the line does not start with the program's name")
    grep -qF -- "$expected" "$work/stderr" || problems+=("the line does not say: $expected")
    ! grep -qi "reinstall" "$work/stderr" || problems+=("the line advises reinstalling")
    [ -z "$(ls -A "$folder")" ] || problems+=("left files behind: $(ls -A "$folder")")
    if [ ${#problems[@]} -eq 0 ]; then
        echo "PASS ($name): $(cat "$work/stderr")"
    else
        failures=$((failures + 1))
        echo "FAIL ($name): $(printf '%s; ' "${problems[@]}")"
        sed 's/^/    stderr: /' "$work/stderr"
    fi
done
[ "$failures" -eq 0 ]
