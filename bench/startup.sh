#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Pavonne developers
# SPDX-License-Identifier: MIT

# Start-up time, memory and idle CPU of the built program beside the floor (bench/floor), both
# started in turn on one X server of their own, so that they meet the same server, fonts and caches;
# then the first frame and the memory natively on Wayland, under Weston and under mutter, beside the
# floor as Qt starts it, the floor drawn by the CPU and a GTK 3 colour chooser where one is
# installed.
#
#   bench/startup.sh [-n RUNS] [-i IDLE_RUNS] [-p PASSES] [BUILD_DIR]   (BUILD_DIR defaults to build/)
# PASSES: a comma-separated list of x11, weston and mutter (all three by default).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
runs=20
idleRuns=3
restSeconds=1
passes=x11,weston,mutter
usage() {
    echo "usage: $0 [-n RUNS] [-i IDLE_RUNS] [-p x11,weston,mutter] [BUILD_DIR]" >&2
    exit 2
}
while getopts n:i:p: option; do
    case $option in
    n) runs=$OPTARG ;;
    i) idleRuns=$OPTARG ;;
    p) passes=$OPTARG ;;
    *) usage ;;
    esac
done
shift $((OPTIND - 1))
[ $# -le 1 ] || usage
build=$(cd "${1:-$here/../build}" && pwd)

program=$build/app/pavonne
floor=$build/bench/pavonne_floor
probe=$build/bench/pavonne_launch_probe
waylandProbe=$build/bench/pavonne_wayland_launch_probe
for binary in "$program" "$floor" "$probe" "$waylandProbe"; do
    if [ ! -x "$binary" ]; then
        echo "startup.sh: $binary is missing; build first: cmake --build $build" >&2
        exit 1
    fi
done

# Each pass runs on a display server of its own: a private Xvfb, or a compositor nested in one; the
# first call starts each in turn and runs this script again inside it.
if [ -z "${PAVONNE_STARTUP_PASS:-}" ]; then
    echo "Commit $(git -C "$here" rev-parse --short HEAD 2>/dev/null || echo '?')$(
        git -C "$here" diff --quiet HEAD 2>/dev/null || echo ' (with changes)'), $(date -u '+%Y-%m-%d %H:%M UTC')"
    for pass in ${passes//,/ }; do
        echo
        case $pass in
        x11) PAVONNE_STARTUP_PASS=x11 "$here/../tests/support/on-xvfb.sh" "$0" -n "$runs" \
            -i "$idleRuns" "$build" ;;
        weston | mutter) PAVONNE_STARTUP_PASS=$pass "$here/../tests/support/on-wayland.sh" "$pass" \
            "$0" -n "$runs" "$build" ;;
        *) usage ;;
        esac || echo "startup.sh: the $pass pass ended with status $?"
    done
    exit 0
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A value from each line of a results file, one a line.
values() { # FILE KEY
    grep -o " $2=[^ ]*" "$1" | cut -d= -f2 | grep -v NA || true
}
median() { # FILE KEY
    values "$1" "$2" | sort -g | awk '{ v[NR] = $1 }
        END { if (NR == 0) print "NA"; else if (NR % 2) print v[(NR + 1) / 2];
              else printf "%.2f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
range() { # FILE KEY
    values "$1" "$2" | sort -g | awk 'NR == 1 { low = $1 } { high = $1 }
        END { if (NR) printf "%s-%s", low, high; else print "NA" }'
}
ratio() { # A B
    awk -v a="$1" -v b="$2" 'BEGIN { if (a == "NA" || b == "NA" || b == 0) print "NA";
        else printf "%.3f", a / b }'
}
verdict() { # RATIO GOAL
    awk -v r="$1" -v g="$2" 'BEGIN { if (r == "NA") print "";
        else if (r <= g) print "met (goal <= " g "x)"; else print "MISSED (goal <= " g "x)" }'
}

if [ "$PAVONNE_STARTUP_PASS" != x11 ]; then
    # Natively on Wayland (on-wayland.sh set the compositor up). The first frame is the first
    # commit of a surface with a buffer, stamped inside the client; memory is read 3.5 s after the
    # start, when the program's splash has gone.
    compositor=$PAVONNE_STARTUP_PASS
    subjects=(pavonne floor cpu-floor)
    declare -A commands=([pavonne]=$program [floor]=$floor [cpu-floor]=$floor)
    # A GTK 3 colour chooser as a peer, where one is installed.
    if command -v zenity >/dev/null; then
        subjects+=(gtk)
        commands[gtk]="zenity --color-selection"
    fi
    waylandLaunch() { # SUBJECT OUTPUT
        local -a variables=()
        [ "$1" != cpu-floor ] || variables=(QT_WAYLAND_DISABLE_WINDOWDECORATION=1)
        # shellcheck disable=SC2086 # the command is words on purpose
        env "${variables[@]}" "$waylandProbe" -- ${commands[$1]} >>"$2" 2>/dev/null ||
            echo "program=$1 failed=1" >>"$2"
    }
    echo "$compositor: Machine: $(nproc) CPUs, $(uname -r), Qt $(qtpaths6 --qt-version 2>/dev/null || echo '?'), $compositor $("$compositor" --version 2>/dev/null | head -n 1)"
    echo "Runs: $runs of each program, each following each other as often (a balanced order), a rest"
    echo "of ${restSeconds} s after each; one warm-up run of each not counted."
    # A compositor is still tearing the last client down when the next one starts, and a start
    # pays for whichever client came before: a GTK client's end costs the next start more than a
    # Qt one's. So each start waits for the compositor to settle, and the orders are rows of a
    # Williams square, in which every subject follows every other equally often.
    rest() { sleep "$restSeconds"; }
    balancedOrders() { # COUNT: one order a line, each a row of subject indices
        local count=$1 row position
        local -a first=(0)
        for ((position = 1; position < count; ++position)); do
            if ((position % 2)); then
                first+=($(((position + 1) / 2)))
            else
                first+=($((count - position / 2)))
            fi
        done
        for ((row = 0; row < count; ++row)); do
            local line=
            for position in "${first[@]}"; do line+="$(((position + row) % count)) "; done
            echo "$line"
            # With an odd count, the rows reversed as well balance it.
            ((count % 2 == 0)) || echo "$line" | awk '{ for (i = NF; i > 0; --i) printf "%s ", $i; print "" }'
        done
    }
    mapfile -t orders < <(balancedOrders ${#subjects[@]})
    for subject in "${subjects[@]}"; do
        waylandLaunch "$subject" "$work/warm-up"
        rest
    done
    for ((run = 0; run < runs; ++run)); do
        for index in ${orders[run % ${#orders[@]}]}; do
            subject=${subjects[index]}
            waylandLaunch "$subject" "$work/$subject"
            rest
        done
    done
    echo "Floor: bench/floor as Qt starts it (its frame, and the GPU buffer integration where Qt loads one); CPU floor: the same"
    echo "with QT_WAYLAND_DISABLE_WINDOWDECORATION=1, drawn by the CPU into shared memory, as pavonne draws."
    printf '%-40s %12s %12s %12s %12s %7s\n' "$compositor, median of $runs runs" pavonne floor \
        "CPU floor" "GTK 3" "x CPU"
    waylandRow() { # LABEL KEY [GOAL]
        local label=$1 key=$2 goal=${3:-} subject
        local -A medians=() ranges=()
        for subject in pavonne floor cpu-floor gtk; do
            if [ -f "$work/$subject" ]; then
                medians[$subject]=$(median "$work/$subject" "$key")
                ranges[$subject]=$(range "$work/$subject" "$key")
            fi
        done
        local r
        r=$(ratio "${medians[pavonne]}" "${medians[cpu-floor]}")
        printf '%-40s %12s %12s %12s %12s %7s  %s\n' "$label" "${medians[pavonne]}" \
            "${medians[floor]}" "${medians[cpu-floor]}" "${medians[gtk]:--}" "$r" \
            "$([ -n "$goal" ] && verdict "$r" "$goal")"
        printf '%-40s %12s %12s %12s %12s\n' "    (range)" "${ranges[pavonne]}" "${ranges[floor]}" \
            "${ranges[cpu-floor]}" "${ranges[gtk]:--}"
    }
    waylandRow "First frame committed, ms" first_frame_ms 1.10
    waylandRow "VmRSS 3.5 s after the start, KiB" rss_kib 1.05
    waylandRow "PSS at the same time, KiB" pss_kib
    waylandRow "RssAnon (own allocations), KiB" anon_kib
    waylandRow "GPU driver stack resident, KiB" gpu_kib
    waylandRow "Threads" threads
    failures=$(cat "$work"/pavonne "$work"/floor "$work"/cpu-floor | grep -c failed=1 || true)
    [ "$failures" = 0 ] || echo "Starts that gave no first frame in time: $failures"
    echo "The stamp preloaded into every client holds $(median "$work/pavonne" stamp_kib) KiB of each one's memory."
    exit 0
fi

# Both programs get the same private runtime folder, and no warning about a missing one.
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"

launch() { # OUTPUT PROGRAM [PROBE OPTIONS...]
    local output=$1 binary=$2
    shift 2
    "$probe" "$@" -- "$binary" >>"$output"
}

echo "Machine: $(nproc) CPUs, $(uname -r), Qt $(qtpaths6 --qt-version 2>/dev/null || echo '?'), on Xvfb $DISPLAY"
echo "Runs: $runs of each program, alternating which goes first; one warm-up run of each not counted."
echo

launch "$work/warm-up" "$program"
launch "$work/warm-up" "$floor"
for ((run = 1; run <= runs; ++run)); do
    if ((run % 2)); then
        launch "$work/pavonne" "$program"
        launch "$work/floor" "$floor"
    else
        launch "$work/floor" "$floor"
        launch "$work/pavonne" "$program"
    fi
done

row() { # LABEL KEY [GOAL]
    local label=$1 key=$2 goal=${3:-}
    local ours theirs
    ours=$(median "$work/pavonne" "$key")
    theirs=$(median "$work/floor" "$key")
    local r
    r=$(ratio "$ours" "$theirs")
    printf '%-46s %10s %10s %7s  %s\n' "$label" "$ours" "$theirs" "$r" \
        "$([ -n "$goal" ] && verdict "$r" "$goal")"
    printf '%-46s %10s %10s\n' "    (range)" "$(range "$work/pavonne" "$key")" \
        "$(range "$work/floor" "$key")"
}

printf '%-46s %10s %10s %7s\n' "Median of $runs runs" "pavonne" "floor" "ratio"
row "First X window created, ms (Qt connected)" first_create_ms
row "First window mapped, ms (pavonne: the splash)" first_map_ms 1.15
row "Main window mapped, ms (pavonne: after splash)" main_map_ms
row "VmRSS once the main window shows, KiB" rss_kib 1.10
row "PSS once the main window shows, KiB" pss_kib
row "RssAnon (own allocations) at the same time, KiB" anon_kib
row "Threads once the main window shows" threads
echo "Splash gone (pavonne), median ms: $(median "$work/pavonne" others_gone_ms)"
echo "Memory is read 1 s after the main window is mapped and every other window has gone."
echo "PSS shares each library's pages among every process mapping it, so it moves with what else runs."
echo

echo "Idle, once the main window shows and has settled for 1 s: $idleRuns runs of 5 s each"
for ((run = 1; run <= idleRuns; ++run)); do
    launch "$work/idle-pavonne" "$program" --idle 5000
    launch "$work/idle-floor" "$floor" --idle 5000
    # Given the input focus, as a window manager would: the focused field's caret blinks then.
    launch "$work/focused-pavonne" "$program" --idle 5000 --focus
    launch "$work/focused-floor" "$floor" --idle 5000 --focus
done
idleRow() { # LABEL KIND KEY
    printf '%-46s %10s %10s\n' "$1" "$(values "$work/$2-pavonne" "$3" | paste -sd,)" \
        "$(values "$work/$2-floor" "$3" | paste -sd,)"
}
printf '%-46s %10s %10s\n' "In 5 s, each run" "pavonne" "floor"
idleRow "CPU ticks (utime+stime), window not active" idle idle_ticks
idleRow "Wakeups (context switches), not active" idle idle_switches
idleRow "CPU ticks (utime+stime), window focused" focused idle_ticks
idleRow "Wakeups (context switches), focused" focused idle_switches
echo

# The same idleness seen from the system calls: a program that waits for nothing polls nothing.
if command -v strace >/dev/null && command -v xdotool >/dev/null; then
    "$program" >/dev/null 2>&1 &
    pid=$!
    if timeout 20 xdotool search --sync --onlyvisible --name "Pavonne:" >/dev/null 2>&1; then
        sleep 1
        waits=restart_syscall,poll,ppoll,select,pselect6,epoll_wait,epoll_pwait,futex
        waits+=,nanosleep,clock_nanosleep
        timeout -s INT 3 strace -f -c -qq -o "$work/strace" -e trace="$waits" -p "$pid" || true
        echo "System calls of the idle program (pavonne, window not active) over 3 s (strace -f -c):"
        if grep -q total "$work/strace"; then
            cat "$work/strace"
        else
            echo "    none: no wait returned, the program slept throughout"
        fi
    fi
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
fi
