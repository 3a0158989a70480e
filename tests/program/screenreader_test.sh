#!/usr/bin/env bash
# Listens with the real Orca to the built program: Orca runs headless on this display and a private
# session bus, writes what it would say to its debug file ("SPEECH OUTPUT:" lines, no speech
# server needed), and xdotool types into the real window. An invalid entry must be spoken as it
# appears and again with its field when the user comes back to it; a confirmation the user asked
# for, and a message that goes away, say nothing.
#   screenreader_test.sh PROGRAM
# Run it on an X server of its own (tests/support/on-xvfb.sh). Skipped (77) where Orca is not installed.
set -uo pipefail

program=${1:?program}

source "$(dirname "$0")/../support/testlib.sh"
showOnFailure() {
    echo "Orca said:" >&2
    spoken | sed 's/^/    /' >&2
    # What Orca last took in, to tell a key that never came from an Orca that stopped listening.
    echo "The end of Orca's log:" >&2
    grep -E "KEYBOARD EVENT|INPUT EVENT|EVENT MANAGER|ERROR|Traceback" "$log" 2>/dev/null | tail -n 15 \
        | cut -c1-160 | sed 's/^/    /' >&2
}

command -v orca >/dev/null || skip "orca is not installed"
for tool in dbus-daemon script; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
done

work=$(mktemp -d)
atExit testlibRemoveWork
# The accessibility bus and its registry were started by this bus and end with it.
bus=
orca=
pid=
endAtExit bus
endAtExit orca KILL
endAtExit pid KILL

# Orca and the program see only what this test gives them: a fresh home, a private bus, English.
mkdir -p "$work/home" && mkdir -m 700 "$work/runtime"
export HOME=$work/home XDG_RUNTIME_DIR=$work/runtime XDG_CONFIG_HOME=$work/home/.config \
    XDG_DATA_HOME=$work/home/.local/share XDG_CACHE_HOME=$work/home/.cache
export LANG=C.UTF-8 LANGUAGE= LC_ALL=C.UTF-8
unset AT_SPI_BUS_ADDRESS QT_ACCESSIBILITY QT_LINUX_ACCESSIBILITY_ALWAYS_ON
{ read -r address && read -r bus; } < <(dbus-daemon --session --fork --print-address=1 --print-pid=1)
[ -n "$bus" ] || fail "no private session bus"
export DBUS_SESSION_BUS_ADDRESS=$address

# Orca's debug file is block-buffered unless it is a terminal, so it writes to the terminal that
# script(1) gives it, and script copies each line to the log as it comes. An input that never
# ends (a pipe this shell holds open) keeps script from closing the terminal under it.
log=$work/orca.log
mkfifo "$work/input"
exec 7<>"$work/input"
script --quiet --flush --return \
    --command "exec orca --user-prefs $work/orca-prefs --debug-file /dev/stdout --replace" \
    "$log" <&7 >/dev/null 2>&1 &
orca=$!

# What Orca has said so far, one utterance a line (each is followed by its voice's settings).
spoken() {
    sed -n "s/^.*SPEECH OUTPUT: '\(.*\)' *{.*$/\1/p" "$log" 2>/dev/null | tr -d '\r'
}
# Waits until Orca says something containing $1 after the first $2 utterances, for at most $3
# tenths of a second (ten seconds unless told).
waitToHear() {
    local text=$1 after=$2
    for _ in $(seq "${3:-100}"); do
        spoken | tail -n +"$((after + 1))" | grep -qF -- "$text" && return 0
        sleep 0.1
    done
    return 1
}
# Waits until Orca has been quiet for a second, then prints what it said after the first $1.
saidSince() {
    local count last=-1
    for _ in $(seq 50); do
        count=$(spoken | wc -l)
        [ "$count" -eq "$last" ] && break
        last=$count
        sleep 1
    done
    spoken | tail -n +"$(($1 + 1))"
}
mark() {
    spoken | wc -l
}
press() {
    xdotool key --delay 150 "$@" || fail "xdotool could not type $*"
}

# Tab to the green field and Shift+Tab back to the red one; $said is what coming back said.
backToRedField() {
    local at
    at=$(mark)
    press Tab
    waitToHear "Green value text." "$at" || fail "Tab did not reach the green field"
    at=$(mark)
    press shift+Tab
    waitToHear "Red value text." "$at" || fail "Shift+Tab did not come back to the red field"
    said=$(saidSince "$at")
}

waitToHear "Screen reader on." 0 || fail "Orca did not start: $(tail -n 5 "$log")"

"$program" 2>"$work/program.log" &
pid=$!
window=
for _ in $(seq 150); do
    window=$(xdotool search --all --onlyvisible --pid "$pid" --name "Pavonne:" 2>/dev/null | head -n 1)
    [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || fail "the main window was not mapped within 15 s"
# Given again until Orca hears it: the splash, going at the same moment, can take the focus along.
arrived=
for _ in 1 2 3 4 5; do
    xdotool windowfocus --sync "$window" 2>/dev/null
    waitToHear "Red value text." 0 30 && { arrived=yes; break; }
done
[ -n "$arrived" ] || fail "Orca did not follow the focus to the red field"
saidSince 0 >/dev/null

redRange="Specified Red value must be between 0 and 255!"

# An invalid character, typed over the selected 0.
at=$(mark)
press x
waitToHear "x is not a valid number." "$at" || fail "Orca did not speak the error for x"
spoken | tail -n +"$((at + 1))" | grep -qF "notification" || fail "the error was not a notification"

# The next error replaces the first and is spoken too.
at=$(mark)
press BackSpace 3 0 0
waitToHear "$redRange" "$at" || fail "Orca did not speak the out-of-range error"

# Back at the field, its description says why the entry is invalid.
backToRedField
grep -qF "$redRange" <<<"$said" || fail "coming back to the red field did not tell the error"

# A valid entry clears the message without a word about it.
at=$(mark)
press 2 5
said=$(saidSince "$at")
! grep -qiE "notification|Specified|valid" <<<"$said" || fail "clearing the error was spoken: $said"

# Deleting a character speaks that character only: the mixer's write-back of the field's own
# text must not reach Orca as a second edit.
at=$(mark)
press BackSpace
# On a busy machine Orca may take more than its second of quiet to answer.
waitToHear "5" "$at" || fail "BackSpace in 25 said nothing"
said=$(saidSince "$at")
[ "$(grep -vx 'backspace *' <<<"$said")" = "5" ] || fail "BackSpace in 25 said: $said"

# Back at the field once the error has gone, nothing of it is left to hear.
backToRedField
! grep -qF "Specified" <<<"$said" || fail "the red field still tells the old error: $said"

# A confirmation the user asked for shows in the message box and says nothing more.
at=$(mark)
press ctrl+c
said=$(saidSince "$at")
! grep -qiE "notification|copied" <<<"$said" || fail "Copy's confirmation was spoken: $said"

# The hex field's errors are spoken as well.
at=$(mark)
press Tab Tab Tab
waitToHear "Hex value text." "$at" || fail "Tab did not reach the hex field"
at=$(mark)
press G
waitToHear "'G' is not a valid hexidecimal character." "$at" || fail "Orca did not speak the hex error"

echo "screen reader: errors spoken as notifications and with their field; nothing else said:"
spoken | grep -E "notification|Specified" | sed 's/^/    /'
