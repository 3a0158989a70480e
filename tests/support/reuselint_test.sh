#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Pavonne developers
# SPDX-License-Identifier: MIT

# scripts/reuse-lint.sh on a small git tree of its own: reuse 5.x lints the tree itself, and reuse
# 1.x a copy that holds REUSE.toml's annotations as .reuse/dep5, which goes when the run is ended;
# with the installed reuse, a tree whose every file is licensed passes and a file of no licence
# fails by its name; no run writes into the tree or leaves a file behind.
#   reuselint_test.sh
set -uo pipefail

# The fixture's own licence lines are not this file's.
# REUSE-IgnoreStart

source "$(dirname "$0")/testlib.sh"
script=$(cd "$(dirname "$0")/../.." && pwd)/scripts/reuse-lint.sh
requireTools git python3 setsid

makeWork
tree=$work/tree
mkdir -p "$tree"/{LICENSES,seeds}
cd "$tree" || fail "no fixture tree"
mine="SPDX-FileCopyrightText: 2026 Fixture developers"
printf '# %s\n# SPDX-License-Identifier: MIT\n*.log\n' "$mine" >.gitignore
printf '#!/bin/sh\n# %s\n# SPDX-License-Identifier: MIT\ntrue\n' "$mine" >run.sh
printf 'seed\n' >seeds/one
printf 'MIT fixture text\n' >LICENSES/MIT.txt
printf 'ignored, so not linted\n' >run.log
cat >REUSE.toml <<EOF
# $mine
# SPDX-License-Identifier: MIT
version = 1

[[annotations]]
path = "seeds/**"
SPDX-FileCopyrightText = "2026 Fixture developers"
SPDX-License-Identifier = "MIT"
EOF
git init -q . && git add . && git -c user.name=t -c user.email=t@t commit -qm fixture \
    || fail "git could not make the fixture"

# What the tree holds, ignored files and all, to show that a run leaves it as it was.
snapshot() {
    find . -path ./.git -prune -o -type f -print0 | sort -z | xargs -0 sha256sum
    git status --porcelain --ignored
}
snapshot >"$work/before"
expectUntouched() {
    snapshot | diff -u "$work/before" - >"$work/diff" \
        || fail "$1 changed the tree: $(cat "$work/diff")"
    [ -z "$(ls -A "$TMPDIR")" ] || fail "$1 left files behind: $(ls -A "$TMPDIR")"
}

# reuse, played by a stand-in that says its version as reuse 1.x and 5.x do and tells what it was
# shown; as 1.x, it then lints until it is ended, as a run may be ended by Ctrl-C or a time limit:
# the whole process group gets the signal.
mkdir "$work/bin"
cat >"$work/bin/reuse" <<'EOF'
#!/bin/sh
case "$*" in
--version) echo "$VERSION_SAID" ;;
lint)
    { pwd; find . -type f | sort; cat .reuse/dep5; } >"$SHOWN.part" && mv "$SHOWN.part" "$SHOWN"
    exec sleep 60
    ;;
*) echo "$PWD $*" >"$SHOWN" ;;
esac
EOF
chmod +x "$work/bin/reuse"
export SHOWN=$work/shown
VERSION_SAID="reuse, version 5.0.2" PATH=$work/bin:$PATH "$script" "$tree" >"$work/out" 2>&1 \
    || fail "the lint with reuse 5.x failed: $(cat "$work/out")"
[ "$(cat "$SHOWN")" = "$tree --root . lint" ] \
    || fail "reuse 5.x was run as reuse $(cat "$SHOWN"), in the folder and with the arguments"
rm "$SHOWN"
expectUntouched "the lint with reuse 5.x"

VERSION_SAID="reuse 1.1.2" PATH=$work/bin:$PATH setsid "$script" "$tree" >"$work/out" 2>&1 &
lint=$!
endAtExit lint KILL
waitFor 20 test -e "$SHOWN" || fail "the lint did not start: $(cat "$work/out")"
copy=$(head -n 1 "$SHOWN")
grep -qx './seeds/one' "$SHOWN" && grep -qx './.reuse/dep5' "$SHOWN" \
    && ! grep -q 'REUSE.toml' "$SHOWN" && ! grep -q 'run.log' "$SHOWN" \
    && grep -qx 'Files: seeds/\*' "$SHOWN" \
    || fail "reuse 1.x was not shown the tree's files, REUSE.toml as .reuse/dep5: $(cat "$SHOWN")"
kill -TERM -- "-$lint"
awaitEnd 20 "$lint" || fail "the lint went on after SIGTERM"
lint=
[ "$endStatus" -eq 143 ] \
    || fail "the ended lint's exit status is $endStatus, not 143: $(cat "$work/out")"
[ ! -e "$copy" ] || fail "the ended lint left its copy $copy"
rm "$SHOWN"
expectUntouched "the ended lint"
echo "reuse-lint: reuse 5.x linted the tree, 1.x a copy with .reuse/dep5, which went with the run"

command -v reuse >/dev/null || skip "reuse is not installed (scripts/dev.sh installs it)"
version=$(reuse --version | head -n 1)
"$script" "$tree" >"$work/out" 2>&1
status=$?
[ "$status" -eq 0 ] \
    || fail "$version failed a tree whose every file is licensed: $(cat "$work/out")"
expectUntouched "the lint with $version"

printf 'no licence\n' >stray.txt
snapshot >"$work/before"
"$script" "$tree" >"$work/out" 2>&1
status=$?
[ "$status" -eq 1 ] \
    || fail "$version: exit status $status, not 1, with stray.txt unlicensed: $(cat "$work/out")"
grep -q '^\* stray.txt$' "$work/out" \
    || fail "$version did not name stray.txt as the tree has it: $(cat "$work/out")"
expectUntouched "the failed lint with $version"
echo "reuse-lint: $version passed the licensed tree and named the file of no licence"
# REUSE-IgnoreEnd
