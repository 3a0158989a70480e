#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Pavonne developers
# SPDX-License-Identifier: MIT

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
    # Orca's --replace, in any test or session of the same user, ends every Orca of the user.
    [ -z "${orcaGroup:-}" ] || kill -0 -- "$orcaGroup" 2>/dev/null \
        || echo "Orca is no longer running: was another Orca started with --replace?" >&2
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

makeWork
# The accessibility bus and its registry were started by this bus and end with it.
bus=
orcaGroup=
bystander=
pid=
endAtExit bus
endAtExit orcaGroup KILL
endAtExit bystander KILL
endAtExit pid KILL

# Orca and the program see only what this test gives them: a fresh home, a private bus, English.
mkdir -p "$work/home"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config \
    XDG_DATA_HOME=$work/home/.local/share XDG_CACHE_HOME=$work/home/.cache
export LANG=C.UTF-8 LANGUAGE= LC_ALL=C.UTF-8
unset AT_SPI_BUS_ADDRESS QT_ACCESSIBILITY QT_LINUX_ACCESSIBILITY_ALWAYS_ON
{ read -r address && read -r bus; } < <(dbus-daemon --session --fork --print-address=1 --print-pid=1)
[ -n "$bus" ] || fail "no private session bus"
export DBUS_SESSION_BUS_ADDRESS=$address

# Orca looks for other Orcas by name among all the user's processes (pgrep -u UID -x orca), on
# every bus and display: with --replace it kills them, without it refuses to start beside one.
# This Orca is started without --replace and is shown only the processes of its own session, so
# it neither kills nor yields to the user's screen reader or another test's. A process named orca
# of the test's own stands in for the user's and must outlive the test.
pgrep=$(command -v pgrep) || skip "pgrep (Debian: procps) is not installed"
mkdir "$work/bin"
printf '#!/bin/sh\nexec %s --session 0 "$@"\n' "$pgrep" >"$work/bin/pgrep"
chmod +x "$work/bin/pgrep"
mkdir "$work/bystander"
cp "$(command -v sleep)" "$work/bystander/orca"
"$work/bystander/orca" 600 &
bystander=$!

# Orca 43 and 48 read their settings from --user-prefs; Orca 51 has no such option, and keeps them
# in XDG_DATA_HOME and GSettings (dconf in XDG_CONFIG_HOME), both of the fresh home.
prefs=
! grep -q -- "--user-prefs" "$(command -v orca)" || prefs="--user-prefs $work/orca-prefs"

# Orca's debug file is block-buffered unless it is a terminal, so it writes to the terminal that
# script(1) gives it, and script copies each line to the log as it comes. An input that never
# ends (a pipe this shell holds open) keeps script from closing the terminal under it. Orca leads
# the session script makes, so its process group is its id, ended with it at exit.
log=$work/orca.log
mkfifo "$work/input"
exec 7<>"$work/input"
PATH=$work/bin:$PATH script --quiet --flush --return \
    --command "echo \$\$ >$work/orca.pid; exec orca $prefs --debug-file /dev/stdout" \
    "$log" <&7 >/dev/null 2>&1 &
waitFor 20 test -s "$work/orca.pid" || fail "Orca was not started"
orcaGroup=-$(cat "$work/orca.pid")

# What a piece of Orca's log says, one utterance a line (each is followed by its voice's
# settings); a key's echo ends in a space, a character read from the text does not. Orca 43 ends
# an echo in a space itself; Orca 48 and 51 do not, so what they say while they handle a key press
# gets one here.
utterances() {
    tr -d '\r' | awk '
        /^vvvvv PROCESS ATSPI_KEY_PRESSED_EVENT/ { key = 1 }
        /^\^\^\^\^\^ PROCESS ATSPI_KEY_PRESSED_EVENT/ { key = 0 }
        /SPEECH OUTPUT: \047/ {
            text = $0
            sub(/^.*SPEECH OUTPUT: \047/, "", text)
            sub(/\047 *\{[^{]*$/, "", text)
            if (key && text !~ / $/)
                text = text " "
            print text
        }'
}
# What Orca has said so far.
spoken() {
    utterances <"$log" 2>/dev/null
}
heard() {
    spoken | tail -n +"$(($2 + 1))" | grep -qF -- "$1"
}
heardLine() {
    spoken | tail -n +"$(($2 + 1))" | grep -qxF -- "$1"
}
# Waits until Orca says something containing $1 after the first $2 utterances, for at most $3
# seconds (30 unless told).
waitToHear() {
    waitFor "${3:-30}" heard "$1" "$2"
}
# What Orca said after the first $1 utterances, up to and with the first that holds $2 once it
# has come: Orca presents the program's events in the order the program sent them, so whatever an
# earlier action made it say comes before.
saidUntil() {
    waitToHear "$2" "$1" || return 1
    spoken | tail -n +"$(($1 + 1))" | awk -v text="$2" '{ print } index($0, text) { exit }'
}
# The lines that start and end Orca's handling of one event: "PROCESS OBJECT EVENT" from Orca 43;
# "START PRIORITY-n OBJECT EVENT TYPE" and "FINISHED PRIORITY-n" from Orca 48; the same with the
# priority by name, "START HIGH -PRIORITY", from Orca 51. Only Orca 48 and 51 name the type in
# capitals, as eventStart expects it.
eventStart='^vvvvv START (PRIORITY-[0-9]+|[A-Z]+ -PRIORITY) OBJECT EVENT '
eventEnd='^\^\^\^\^\^ (PROCESS|FINISHED (PRIORITY-[0-9]+|[A-Z]+ -PRIORITY)) OBJECT EVENT'
# What Orca said after the first $1 utterances up to the end of the event in which it said $2
# (waited for, $3 seconds at most, 30 unless told): a focus event's whole presentation, the name
# and then the description.
presented() {
    waitToHear "$2" "$1" "${3:-30}" || return 1
    local line
    line=$(grep -n "SPEECH OUTPUT: '" "$log" | tr -d '\r' | sed -n "$(($1 + 1)),\$p" \
        | grep -F -- "$2" | head -n 1 | cut -d: -f1)
    waitFor 30 eval 'tail -n +"$line" "$log" | grep -qE "$eventEnd"' || return 1
    local end=$((line + $(tail -n +"$line" "$log" | grep -nE "$eventEnd" | head -n 1 | cut -d: -f1)))
    head -n "$end" "$log" | utterances | tail -n +"$(($1 + 1))"
}
# Whether Orca spoke $1, after the first $2 utterances, as the program's error announcement: a
# notification that became showing, its role said with its name or just before it (the program's
# own, before Qt 6.8), or an announcement event (Qt 6.8 on; Orca 48 and 51 speak its text alone).
announced() {
    spoken | tail -n +"$(($2 + 1))" | awk -v text="$1" '
        (role || /notification/) && index($0, text) { found = 1; exit }
        { role = /notification/ }
        END { exit !found }' && return 0
    local from
    from=$(grep -n "SPEECH OUTPUT: '" "$log" | sed -n "$(($2 + 1))p" | cut -d: -f1)
    [ -n "$from" ] || return 1
    tail -n +"$from" "$log" | tr -d '\r' \
        | eventStart=$eventStart eventEnd=$eventEnd awk -v text="$1" '
        $0 ~ ENVIRON["eventStart"] "OBJECT:ANNOUNCEMENT " { inside = 1 }
        inside && /SPEECH OUTPUT: '"'"'/ && index($0, text) { found = 1; exit }
        $0 ~ ENVIRON["eventEnd"] { inside = 0 }
        END { exit !found }'
}
mark() {
    spoken | wc -l
}
keysTaken() {
    grep -c "^vvvvv PROCESS ATSPI_KEY_PRESSED_EVENT" "$log" 2>/dev/null
}
# Types each key once Orca has taken the one before, as a user who listens does.
press() {
    local key taken
    for key in "$@"; do
        taken=$(keysTaken)
        xdotool key "$key" || fail "xdotool could not type $key"
        waitFor 30 eval '[ "$(keysTaken)" -gt "$taken" ]' || fail "Orca did not take the key $key"
    done
}

# The description of the object that Orca presented with $2, after the first $1 utterances, as
# Orca itself read it for that focus event (the event's source in the log of Orca 48 and 51; empty
# from Orca 43, whose log does not show it).
descriptionAtFocus() {
    local line
    line=$(grep -n "SPEECH OUTPUT: '" "$log" | sed -n "$(($1 + 1)),\$p" | grep -F -- "$2" \
        | head -n 1 | cut -d: -f1)
    head -n "$line" "$log" | tr -d '\r' | eventStart=$eventStart awk '
        $0 ~ ENVIRON["eventStart"] "OBJECT:STATE-CHANGED:FOCUSED " { source = 1; text = "" }
        source && /^ *description=/ { sub(/^ *description=./, ""); sub(/.$/, ""); text = $0; source = 0 }
        END { print text }'
}

# Tab to the green field and Shift+Tab back to the red one; $said is what coming back said, and
# $seen the red field's description as Orca read it then. A field is named with its role, "Red
# value text." by Orca 43 and 48, "Red value text" by Orca 51.
backToRedField() {
    local at
    at=$(mark)
    press Tab
    waitToHear "Green value text" "$at" || fail "Tab did not reach the green field"
    at=$(mark)
    press shift+Tab
    said=$(presented "$at" "Red value text") || fail "Shift+Tab did not come back to the red field"
    seen=$(descriptionAtFocus "$at" "Red value text")
}

# Orca 48 and 51 keep what their generators made of each object, its description among them, and
# forget all of it at once every two seconds, not when the object's description changes, though
# they hear that change and speak it. Orca 48 logs "GENERATOR: Clearing cache." (its generator.py:
# CACHED_DESCRIPTION, emptied by a thread every 2 s); Orca 51 "AXCacheManager: Invalidating caches
# Generator.description, ... Reason: Automatic interval-based clearing." (its generator.py:
# _GeneratorCache, _CACHE_CLEAR_INTERVAL_SECONDS = 2 and ClearPolicy.PRESERVE, so that no event's
# clearing reaches it). Coming back to the field within those two seconds of Orca's last look at
# it, they speak the description the field had before, while their own record of the field holds
# the one the program set. That fault is Orca's: the test says so, and comes back again once Orca
# has forgotten.
forgetting='GENERATOR: Clearing cache\.'
forgetting+='|AXCacheManager: Invalidating caches? .*Generator\.description[, ].*interval-based'
# Orca 51 logs its first clearing two seconds after it started, which may come after the fault.
orcaKeepsDescriptions() {
    waitFor 5 grep -qE "$forgetting" "$log"
}
orcaFaults=()
orcaFault() {
    local fault
    fault="$1: Orca said \"$(paste -sd '|' <<<"$said" | sed 's/|/ | /g')\", while its own record of"
    fault+=" the field's description was \"$seen\"; it spoke what its generator had kept of the"
    fault+=" field, for up to two seconds"
    orcaFaults+=("$fault")
    echo "Orca's fault, not the program's: $fault. Coming back once Orca has forgotten."
}
backToRedFieldOnceOrcaForgot() {
    local from
    from=$(wc -l <"$log")
    waitFor 10 eval 'tail -n +"$from" "$log" | grep -qE "$forgetting"' \
        || fail "Orca did not forget what it kept within 10 s"
    backToRedField
}

# An Orca that finds the others some other way than through pgrep yields to them.
yielded() {
    grep -q "Another screen reader process is already running" "$log"
}
waitFor 30 eval 'heard "Screen reader on." 0 || yielded'
! yielded || skip "this Orca sees the other Orcas of the user, and the test starts none beside them"
heard "Screen reader on." 0 || fail "Orca did not start: $(tail -n 5 "$log")"
kill -0 "$bystander" 2>/dev/null || fail "Orca ended another process named orca"

"$program" 2>"$work/program.log" &
pid=$!
window=$(mappedWindow 15 "$pid" "Pavonne:") || fail "the main window was not mapped within 15 s"
# Given again until Orca hears it: the splash, going at the same moment, can take the focus along.
arrived=
for _ in 1 2 3 4 5; do
    xdotool windowfocus --sync "$window" 2>/dev/null
    presented 0 "Red value text" 5 >/dev/null && { arrived=yes; break; }
done
[ -n "$arrived" ] || fail "Orca did not follow the focus to the red field"

redRange="Specified Red value must be between 0 and 255!"

# An invalid character, typed over the selected 0.
at=$(mark)
press x
waitToHear "x is not a valid number." "$at" || fail "Orca did not speak the error for x"
# Orca 48 and 51 also speak the focused field's new description, before or after the announcement.
waitFor 30 announced "x is not a valid number." "$at" \
    || fail "the error was neither a notification nor an announcement"

# The next error replaces the first and is spoken too.
at=$(mark)
press BackSpace 3 0 0
waitFor 30 announced "$redRange" "$at" || fail "Orca did not announce the out-of-range error"

# Back at the field, its description says why the entry is invalid.
backToRedField
if ! grep -qF "$redRange" <<<"$said"; then
    grep -qF "$redRange" <<<"$seen" && orcaKeepsDescriptions \
        || fail "coming back to the red field did not tell the error"
    orcaFault "coming back to the red field did not tell the error"
    backToRedFieldOnceOrcaForgot
    grep -qF "$redRange" <<<"$said" || fail "coming back to the red field did not tell the error"
fi

# A valid entry clears the message without a word about it. Orca presents the program's events in
# the order the program sent them, so what 2 and 5 made it say comes before the deleted 5 of the
# BackSpace that follows (a character read from the text: a key's echo ends in a space).
at=$(mark)
press 2 5
# Qt's bridge hands a key to the window when a screen reader has not taken it within 100 ms, so on
# a busy machine Orca may take BackSpace after it has seen the deletion, which it then leaves
# unspoken for lack of a cause (its log says so, naming the field "[text | Red value]" from Orca 43,
# "[text: 'Red value']" from Orca 48 and 51): the 5 is typed and deleted again.
deletionUnspoken() {
    tail -n +"$1" "$log" | eventEnd=$eventEnd awk '
        /Dequeued object:text-changed:delete (for )?\[text( \| |: .)Red value/ { deletion = 1 }
        deletion && /lack of cause/ { found = 1; exit }
        deletion && $0 ~ ENVIRON["eventEnd"] { exit }
        END { exit !found }'
}
for attempt in 1 2 3; do
    from=$(wc -l <"$log")
    press BackSpace
    waitFor 30 eval 'heardLine 5 "$at" || deletionUnspoken "$from"' || fail "BackSpace in 25 said nothing"
    heardLine 5 "$at" && break
    [ "$attempt" -lt 3 ] || fail "Orca took BackSpace after the deletion three times"
    press 5
done
deleted=$((at + $(spoken | tail -n +"$((at + 1))" | grep -nx 5 | head -n 1 | cut -d: -f1)))
said=$(spoken | sed -n "$((at + 1)),$((deleted - 1))p")
! grep -qiE "notification|Specified|valid" <<<"$said" || fail "clearing the error was spoken: $said"

# Back at the field once the error has gone, nothing of it is left to hear.
backToRedField
if grep -qF "Specified" <<<"$said"; then
    [ -z "$seen" ] && orcaKeepsDescriptions || fail "the red field still tells the old error: $said"
    orcaFault "the red field still told the old error"
    backToRedFieldOnceOrcaForgot
    ! grep -qF "Specified" <<<"$said" || fail "the red field still tells the old error: $said"
fi
# Deleting a character speaks that character only: the mixer's write-back of the field's own text
# must not reach Orca as a second edit. The Tab to the green field ends what BackSpace said; the
# green field's own 0 and its selection come with the Tab.
said=$(spoken | tail -n +"$((deleted + 1))" \
    | awk '{ print } index($0, "Green value text") { exit }' \
    | grep -v ' $' | grep -vxE '0|selected|Green value text\.?')
[ -z "$said" ] || fail "BackSpace in 25 said 5 and: $said"

# A confirmation the user asked for shows in the message box and says nothing more: the Tabs'
# focus on the hex field ends what Copy said.
at=$(mark)
press ctrl+c Tab Tab Tab
said=$(saidUntil "$at" "Hex value text") || fail "Tab did not reach the hex field"
# Orca 51 (Debian testing) now and then says its own "Copied selection to clipboard." after Ctrl+C
# on a busy machine; only the program's words count here.
! grep -qiE "notification|value copied to clipboard" <<<"$said" \
    || fail "Copy's confirmation was spoken: $said"

# The hex field's errors are spoken as well.
at=$(mark)
press G
waitFor 30 announced "'G' is not a valid hexidecimal character." "$at" \
    || fail "Orca did not announce the hex error"

kill -0 "$bystander" 2>/dev/null || fail "Orca ended another process named orca"
echo "screen reader: errors announced and spoken with their field; nothing else said:"
spoken | grep -E "notification|valid|Specified" | sed 's/^/    /'
for fault in "${orcaFaults[@]}"; do
    echo "Orca's fault, not the program's (seen above): $fault"
done
