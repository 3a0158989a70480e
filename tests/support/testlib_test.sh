#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Pavonne developers
# SPDX-License-Identifier: MIT

# The shell tests' own helpers, where a fault of theirs would fail a test of a program that is right.
#   testlib_test.sh
set -uo pipefail

source "$(dirname "$0")/testlib.sh"

# awaitEnd: a child that a signal ended before the call, with a command run in between (after
# which bash counts the end as reported), has ended, with the signal's status; one that goes on
# running is still running when the bound has passed.
child=
endAtExit child KILL
sleep 30 &
child=$!
kill -TERM "$child"
/bin/true
started=$SECONDS
awaitEnd 5 "$child" || fail "awaitEnd missed a child that SIGTERM ended before it was called"
[ "$endStatus" -eq 143 ] || fail "awaitEnd gave status $endStatus for SIGTERM, not 143"
(exit 3) &
child=$!
awaitEnd 5 "$child" && [ "$endStatus" -eq 3 ] || fail "awaitEnd gave status ${endStatus:-none}, not 3"
sleep 30 &
child=$!
! awaitEnd 1 "$child" || fail "awaitEnd took a running child for ended"
[ $((SECONDS - started)) -lt 5 ] || fail "awaitEnd waited out its bound for a child that had ended"
echo "testlib: awaitEnd saw each child end, or go on, as it did"
