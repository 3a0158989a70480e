#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Pavonne developers
# SPDX-License-Identifier: MIT

# Keystroke latency and damage of the built program beside its two floors (bench/floor's bare line
# edit and the same-work floor, bench/samework), all on one display server of their own, taking
# turns: on X11 (a private Xvfb), then natively on Wayland under Weston and under mutter, each
# nested in an Xvfb of its own. The probe first reads where each window's controls are over
# AT-SPI, on a bus of its own that ends before any key is timed.
#
#   bench/keystroke.sh [-p PASSES] [-n KEYS] [PROBE OPTIONS...] [BUILD_DIR]
# PASSES: a comma-separated list of x11, weston and mutter (all three by default); BUILD_DIR
# defaults to build/. Probe options: --case NAME (decimal, hex, error, scroll, drag; repeatable;
# the drag on X11 only), --block KEYS, --quiet MS, --log FILE (every key's latency and damaged
# rectangles; FILE.weston and FILE.mutter for the Wayland passes).
# PAVONNE_WRAPPER runs the program under another, e.g. a profiler:
#   PAVONNE_WRAPPER="perf record -F 2000 -g -o /tmp/keys.perf --" bench/keystroke.sh -p x11 --quiet 30
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
passes=x11,weston,mutter
if [ "${1:-}" = -p ]; then
    passes=${2:?"-p takes x11, weston or mutter, comma-separated"}
    shift 2
fi
arguments=("$@")
build=$here/../build
if [ $# -gt 0 ] && [ -d "${!#}" ]; then
    build=${!#}
    unset 'arguments[$#-1]'
fi
build=$(cd "$build" && pwd)

program=$build/app/pavonne
floor=$build/bench/pavonne_floor
sameWork=$build/bench/pavonne_samework_floor
probe=$build/bench/pavonne_keystroke_probe
waylandProbe=$build/bench/pavonne_keystroke_wayland_probe
for binary in "$program" "$floor" "$sameWork" "$probe" "$waylandProbe"; do
    if [ ! -x "$binary" ]; then
        echo "keystroke.sh: $binary is missing; build first: cmake --build $build" >&2
        exit 1
    fi
done

# Each pass runs on a display server of its own: a private Xvfb, or a compositor nested in one; the
# first call starts each in turn and runs this script again inside it.
if [ -z "${PAVONNE_KEYSTROKE_PASS:-}" ]; then
    echo "Commit $(git -C "$here" rev-parse --short HEAD 2>/dev/null || echo '?')$(
        git -C "$here" diff --quiet HEAD 2>/dev/null || echo ' (with changes)'), $(date -u '+%Y-%m-%d %H:%M UTC')"
    for pass in ${passes//,/ }; do
        echo
        # The cost of the protocol log is the Wayland probe's alone.
        x11Arguments=()
        for ((index = 0; index < ${#arguments[@]}; ++index)); do
            if [ "${arguments[index]}" = --log-cost ]; then
                ((++index))
            else
                x11Arguments+=("${arguments[index]}")
            fi
        done
        case $pass in
        x11) PAVONNE_KEYSTROKE_PASS=x11 "$here/../tests/support/on-xvfb.sh" "$0" "${x11Arguments[@]}" \
            "$build" ;;
        weston | mutter) PAVONNE_KEYSTROKE_PASS=$pass "$here/../tests/support/on-wayland.sh" "$pass" \
            "$0" "${arguments[@]}" "$build" ;;
        *)
            echo "keystroke.sh: no such pass: $pass (x11, weston, mutter)" >&2
            exit 2
            ;;
        esac || echo "keystroke.sh: the $pass pass ended with status $?"
    done
    exit 0
fi

if [ "$PAVONNE_KEYSTROKE_PASS" != x11 ]; then
    # Natively on Wayland (on-wayland.sh set the compositor up). Each pass logs to a file of its own.
    for ((index = 0; index + 1 < ${#arguments[@]}; ++index)); do
        [ "${arguments[index]}" != --log ] || arguments[index + 1]+=.$PAVONNE_KEYSTROKE_PASS
    done
    echo "$PAVONNE_KEYSTROKE_PASS: Machine: $(nproc) CPUs, $(uname -r), Qt $(qtpaths6 --qt-version 2>/dev/null || echo '?'), $("$PAVONNE_KEYSTROKE_PASS" --version 2>/dev/null | head -n 1) nested in Xvfb $PAVONNE_INPUT_DISPLAY"
    # The floors drawn by the CPU into shared memory, as the program draws.
    cpu=QT_WAYLAND_DISABLE_WINDOWDECORATION=1
    exec "$waylandProbe" "${arguments[@]}" "${PAVONNE_WRAPPER:+$PAVONNE_WRAPPER }$program" \
        "$cpu $floor" "$cpu $sameWork"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The same private runtime folder for all three, and no desktop settings to inherit.
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset QT_STYLE_OVERRIDE QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_FONT_DPI

echo "Machine: $(nproc) CPUs, $(uname -r), Qt $(qtpaths6 --qt-version 2>/dev/null || echo '?'), on Xvfb $DISPLAY"
"$probe" "${arguments[@]}" "${PAVONNE_WRAPPER:+$PAVONNE_WRAPPER }$program" "$floor" "$sameWork"
