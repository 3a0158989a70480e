#!/usr/bin/env bash
# Keystroke latency and damage of the built program beside its two floors (bench/floor's bare line
# edit and the same-work floor, bench/samework), all on one X server of their own, taking turns.
# The probe first reads where each window's controls are over AT-SPI, on a bus of its own that
# ends before any key is timed.
#
#   bench/keystroke.sh [-n KEYS] [PROBE OPTIONS...] [BUILD_DIR]     (BUILD_DIR defaults to build/)
# Probe options: --case NAME (decimal, hex, error, scroll, drag; repeatable), --block KEYS,
# --quiet MS, --log FILE (every key's latency and damaged rectangles).
# PAVONNE_WRAPPER runs the program under another, e.g. a profiler:
#   PAVONNE_WRAPPER="perf record -F 2000 -g -o /tmp/keys.perf --" bench/keystroke.sh --quiet 30
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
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
for binary in "$program" "$floor" "$sameWork" "$probe"; do
    if [ ! -x "$binary" ]; then
        echo "keystroke.sh: $binary is missing; build first: cmake --build $build" >&2
        exit 1
    fi
done

# Everything below runs on a private Xvfb; the first call starts it and runs this script again.
if [ -z "${PAVONNE_KEYSTROKE_ON_XVFB:-}" ]; then
    PAVONNE_KEYSTROKE_ON_XVFB=1 exec "$here/../tests/support/on-xvfb.sh" "$0" "${arguments[@]}" "$build"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The same private runtime folder for all three, and no desktop settings to inherit.
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset QT_STYLE_OVERRIDE QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_FONT_DPI

echo "Machine: $(nproc) CPUs, $(uname -r), Qt $(qtpaths6 --qt-version 2>/dev/null || echo '?'), on Xvfb $DISPLAY"
"$probe" "${arguments[@]}" "${PAVONNE_WRAPPER:+$PAVONNE_WRAPPER }$program" "$floor" "$sameWork"
