# shellcheck shell=bash
# SPDX-FileCopyrightText: 2026 The Pavonne developers
# SPDX-License-Identifier: MIT

# Helpers the shell tests share; sourced, never run:
#   source "$(dirname "$0")/../support/testlib.sh"
# It sets the EXIT trap: a test registers what it starts (endAtExit, atExit) instead of trapping.

# The status ctest takes for a skipped test (SKIP_RETURN_CODE).
skipped=77

# Set by a test whose runs differ by a case, e.g. "TERM, manager": fail and skip name it.
testCase=

# A test that has more to show on failure (a log, what was heard) defines showOnFailure.
fail() {
    echo "FAIL${testCase:+ ($testCase)}: $*" >&2
    declare -F showOnFailure >/dev/null && showOnFailure
    exit 1
}
skip() {
    echo "SKIP${testCase:+ ($testCase)}: $*" >&2
    exit "$skipped"
}

# Skips the test unless every TOOL is on the PATH, naming the first one missing: requireTools TOOL...
requireTools() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/dev.sh installs it)"
    done
}

# What runs at exit, last registered first.
testlibAtExit=()
atExit() {
    testlibAtExit=("$1" "${testlibAtExit[@]}")
}
# Ends at exit the process whose id the variable NAME holds then, with SIGNAL (TERM unless
# given); a test that ends the process itself empties the variable.
endAtExit() {
    testlibAtExit=("testlibEnd $1 ${2:-TERM}" "${testlibAtExit[@]}")
}
testlibEnd() {
    local id=${!1:-}
    [ -n "$id" ] && kill "-$2" "$id" 2>/dev/null && wait "$id" 2>/dev/null
    return 0
}
testlibRunAtExit() {
    local step
    for step in "${testlibAtExit[@]}"; do
        $step
    done
}
trap testlibRunAtExit EXIT

# $work, a folder of the test's own removed at exit, with a private runtime folder in it, and the
# temporary folder of everything the test starts (TMPDIR), which tools such as lintian leave
# files in.
makeWork() {
    work=$(mktemp -d)
    atExit testlibRemoveWork
    export XDG_RUNTIME_DIR=$work/runtime TMPDIR=$work/tmp
    mkdir -m 700 "$XDG_RUNTIME_DIR" "$TMPDIR"
}
testlibRemoveWork() {
    rm -rf "$work"
}

# Retries a check every 50 ms for at most SECONDS: waitFor SECONDS COMMAND...
waitFor() {
    local tries=$(($1 * 20))
    shift
    until "$@"; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || return 1
        sleep 0.05
    done
}

# Starts an X server of its own (Xvfb) that tells its display number through -displayfd, so
# that tests run side by side; its log is DIR/xvfb.log. Sets $xvfb (its id, ended at exit) and
# $xvfbDisplay (":N"); returns 1 when it has not started within 20 s, and skips the test when
# the machine has no Xvfb.
xvfb=
xvfbDisplay=
startXvfb() {
    command -v Xvfb >/dev/null || skip "Xvfb is not installed (Debian: xvfb; scripts/dev.sh installs it)"
    mkfifo "$1/display"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -dpi 96 -nolisten tcp -noreset \
        3>"$1/display" 2>"$1/xvfb.log" &
    xvfb=$!
    endAtExit xvfb
    local number
    read -r -t 20 number <"$1/display" || return 1
    xvfbDisplay=":$number"
}

# Starts openbox on the test's display, ended at exit, unless a window manager runs there already
# (the desktop-like pass starts one); skips the test where openbox or xprop is missing. Needs
# $work (makeWork).
windowManager=
ensureWindowManager() {
    requireTools openbox xprop
    testlibManaged && return 0
    XDG_CONFIG_HOME=$work/wm XDG_CACHE_HOME=$work/wm XDG_DATA_HOME=$work/wm \
        openbox --sm-disable >"$work/openbox.log" 2>&1 &
    windowManager=$!
    endAtExit windowManager
    waitFor 10 testlibManaged || fail "openbox did not start: $(cat "$work/openbox.log")"
}
testlibManaged() {
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}

# Whether the X window is mapped and viewable, and whether it has the keyboard focus: isMapped
# WINDOW, hasFocus WINDOW.
isMapped() {
    xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'
}
hasFocus() {
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]
}

# Prints the id of the first mapped top-level window of process PID whose title holds NAME,
# waiting up to SECONDS for one: mappedWindow SECONDS PID NAME. Asked again until it answers:
# xdotool gives up when a window it looks at goes away meanwhile, as the splash does at the
# hand-over.
mappedWindow() {
    local tries=$(($1 * 20)) found
    while [ "$tries" -gt 0 ]; do
        found=$(xdotool search --all --onlyvisible --pid "$2" --name "$3" 2>/dev/null | head -n 1)
        [ -n "$found" ] && echo "$found" && return 0
        tries=$((tries - 1))
        sleep 0.05
    done
    return 1
}

# Starts PROGRAM with its standard error to LOG, as $pid, and gives its main window, once mapped
# (within 15 s), the keyboard focus: startProgram PROGRAM LOG. Sets $mainWindow.
startProgram() {
    "$1" 2>"$2" &
    pid=$!
    mainWindow=$(mappedWindow 15 "$pid" "Pavonne:")
    [ -n "$mainWindow" ] || fail "the main window was not mapped within 15 s"
    xdotool windowfocus --sync "$mainWindow" || fail "could not give the main window the focus"
}

# Waits up to SECONDS for the test's child PID to end: awaitEnd SECONDS PID. Returns 1 when it
# is still running then; otherwise sets $endStatus to its exit status. Asked by its id rather than
# with wait -n, which passes over a child that a signal ended before it was called: bash counts
# such an end as reported once it has run another command. This shell reaps a child as it ends, so
# the id is gone from then on, and wait still gives its status.
awaitEnd() {
    waitFor "$1" testlibEnded "$2" || return 1
    wait "$2"
    endStatus=$?
    return 0
}
testlibEnded() {
    ! kill -0 "$1" 2>/dev/null
}
