#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Pavonne developers
# SPDX-License-Identifier: MIT

# The program as a native Wayland client paints with the CPU and maps no GPU driver stack (Mesa's
# EGL drivers, anything under dri/, libLLVM), unless whoever started it asked Qt for one: with a
# setting of the user's, its windows bring in what a plain Qt window brings in with that setting.
# It says nothing on the standard error, unless the user has rules of their own for Qt's logging,
# and its frames are drawn as before: KWin draws them, mutter and Weston leave them to the
# program. Run under tests/support/on-wayland.sh:
#   gpudrivers_test.sh PROGRAM PLAIN_QT_WINDOW
set -uo pipefail

program=${1:?program}
plainWindow=${2:?a plain Qt window}

source "$(dirname "$0")/../support/testlib.sh"

[ -n "${WAYLAND_DISPLAY:-}" ] || fail "run me under tests/support/on-wayland.sh"
compositor=${PAVONNE_COMPOSITOR:?}

# Inside the runtime folder on-wayland.sh made, which goes with it; the compositor's socket is there.
work=$XDG_RUNTIME_DIR/gpudrivers
mkdir -p "$work"
pid=
endAtExit pid
programPid=
endAtExit programPid

gpuStack() { # PID
    grep -E 'libEGL_mesa|libgbm|libLLVM|/dri/' "/proc/$1/maps" | awk '{ print $6 }' | sort -u
}
mapsGpuStack() { # PID
    [ -n "$(gpuStack "$1")" ]
}

# What the program printed itself, without the protocol log's timestamped lines: "[ 1234.567]",
# or "[12:34:56.789012]" as libwayland 1.26 (Debian testing) writes them.
ownOutput() { # LOG
    grep -vE '^\[ *[0-9:]+\.[0-9]+\] ' "$1"
}

# Starts PROGRAM with the protocol log on and waits until the log shows PATTERN; libwayland 1.23
# names objects as interface#id, older ones as interface@id.
startLogged() { # WHAT PROGRAM PATTERN LOG [SETTING=VALUE...]
    local what=$1 program=$2 pattern=$3 log=$4
    shift 4
    env "$@" WAYLAND_DEBUG=client "$program" 2>"$log" &
    pid=$!
    waitFor 20 grep -qE "$pattern" "$log" \
        || fail "no $what within 20 s: $(ownOutput "$log" | tail -n 5)"
}

# The program's main window (after the splash), and the plain Qt window's first frame.
run() { # LOG [SETTING=VALUE...]
    startLogged "main window" "$program" 'set_title\(" Pavonne:' "$@"
}
runPlain() { # LOG [SETTING=VALUE...]
    startLogged "plain Qt window" "$plainWindow" 'wl_surface[@#][0-9]+\.attach\(wl_buffer' "$@"
}

stop() {
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    pid=
}

# case | what the user set | the stack mapped: none, or as for a plain Qt window
cases=(
    "as started by the desktop||none"
    "buffer integration named by the user|QT_WAYLAND_CLIENT_BUFFER_INTEGRATION=wayland-egl|as Qt"
    "Qt's decorations asked for by the user|QT_WAYLAND_DISABLE_WINDOWDECORATION=0|as Qt"
    "Qt's EGL platform named by the user|QT_QPA_PLATFORM=wayland-egl|as Qt"
)
for row in "${cases[@]}"; do
    IFS='|' read -r testCase setting mapped <<<"$row"
    log=$work/program.log
    # shellcheck disable=SC2086 # an empty setting is no word
    run "$log" $setting
    stack=$(gpuStack "$pid")
    case "$mapped" in
    none)
        [ -z "$stack" ] || fail "the GPU driver stack is mapped:
$stack"
        [ -z "$(ownOutput "$log")" ] || fail "the program printed:
$(ownOutput "$log" | head -n 10)"
        # KWin's frame is asked for and granted (server side, mode 2); elsewhere nobody asks.
        if [ "$compositor" = kwin ]; then
            waitFor 10 grep -qE 'zxdg_toplevel_decoration_v1[@#][0-9]+\.configure\(2\)' "$log" \
                || fail "KWin was not asked to draw the main window's frame"
        elif grep -qF 'zxdg_decoration_manager_v1' "$log"; then
            fail "$compositor offered to draw frames: the program would draw none of its own"
        fi
        stop
        ;;
    "as Qt")
        # The program goes on running beside the plain window: on a busy machine, Qt may bring
        # the stack in after the main window has shown.
        programPid=$pid
        # shellcheck disable=SC2086
        runPlain "$work/plain.log" $setting
        plainStack=$(gpuStack "$pid")
        stop
        if [ -n "$plainStack" ] && [ -z "$stack" ]; then
            waitFor 10 mapsGpuStack "$programPid"
            stack=$(gpuStack "$programPid")
        fi
        pid=$programPid
        programPid=
        stop
        if [ -n "$plainStack" ] && [ -z "$stack" ]; then
            fail "the user's own setting was overridden: a plain Qt window maps the GPU driver stack with it, the program does not"
        elif [ -z "$plainStack" ] && [ -n "$stack" ]; then
            fail "the program maps the GPU driver stack, a plain Qt window with the same setting does not:
$stack"
        fi
        ;;
    esac
    echo "ok ($testCase)"
done

# Rules of the user's own for Qt's logging are Qt's to follow, even those in a file of theirs,
# which rules a program sets would outrank: the text input's warnings that Qt prints for the rule
# in the environment (which outranks a program's) it prints for the same rule in the file.
testCase="Qt's logging asked for in the user's qtlogging.ini"
rule=qt.qpa.wayland.textinput.warning=true
run "$work/environment.log" QT_LOGGING_RULES=$rule
stop
mkdir -p "$work/config/QtProject"
printf '[Rules]\n%s\n' "$rule" >"$work/config/QtProject/qtlogging.ini"
run "$work/file.log" XDG_CONFIG_HOME="$work/config"
stop
warned() { # LOG
    ownOutput "$1" | grep -q '^qt\.qpa\.wayland\.textinput'
}
if warned "$work/environment.log" && ! warned "$work/file.log"; then
    fail "the text input's warning was hidden from a user whose qtlogging.ini asks for it"
fi
echo "ok ($testCase)"
