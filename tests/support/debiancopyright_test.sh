#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Pavonne developers
# SPDX-License-Identifier: MIT

# scripts/debian-copyright.py on a small tree of its own: the package's copyright file it writes
# (Files: * for what most files say, a paragraph for each REUSE.toml annotation with Debian's
# reading of its globs kept to the files it covers, the files that say otherwise by name, each
# licence's text), the .reuse/dep5 it writes for reuse 1.x, the files that name no licence or
# holder, and the files it reads, with git and without.
#   debiancopyright_test.sh
set -uo pipefail

# The fixture's own licence lines are not this file's.
# REUSE-IgnoreStart

source "$(dirname "$0")/testlib.sh"
script=$(cd "$(dirname "$0")/../.." && pwd)/scripts/debian-copyright.py
requireTools python3

makeWork
tree=$work/tree
mkdir -p "$tree"/{LICENSES,src,doc,other,pics/sub,seeds/deep,build}
cd "$tree" || fail "no fixture tree"

mine="SPDX-FileCopyrightText: 2026 Fixture developers"
printf '# %s\n# SPDX-License-Identifier: MIT\n\n*.log\n' "$mine" >.gitignore
printf '// %s\n// SPDX-License-Identifier: MIT\n\nint main() {}\n' "$mine" >src/main.cpp
printf '<!-- %s -->\n<!-- SPDX-License-Identifier: MIT -->\n\n# Fixture\n' "$mine" >doc/readme.md
printf '#!/bin/sh\n# %s\n# SPDX-License-Identifier: MIT\ntrue\n' "$mine" >run.sh
printf '/* SPDX-FileCopyrightText: 2025 Someone Else */\n' >other/bsd.c
printf '/* SPDX-License-Identifier: BSD-3-Clause */\n' >>other/bsd.c
# Bytes that cannot carry a header, covered by REUSE.toml or by a .license file beside them.
printf 'seed one\n' >seeds/one
printf 'seed two\n' >seeds/deep/two
printf '\211PNG\r\n' >pics/a.png
printf '\211PNG\r\n' >pics/sub/b.png
printf '%s\nSPDX-License-Identifier: MIT\n' "$mine" >pics/sub/b.png.license
# Lines of its own beside an annotation that says otherwise: its own count.
printf '<!-- %s -->\n<!-- SPDX-License-Identifier: MIT -->\n' "$mine" >seeds/notes.md
# Left out: what .gitignore names, a build tree, the licence texts.
printf 'no header\n' >run.log
printf 'CMAKE_HOME_DIRECTORY:INTERNAL=..\n' >build/CMakeCache.txt
printf 'no header\n' >build/generated.h
printf 'MIT, first paragraph\n\nsecond paragraph\n' >LICENSES/MIT.txt
printf 'BSD, one paragraph\n' >LICENSES/BSD-3-Clause.txt
cat >REUSE.toml <<EOF
# $mine
# SPDX-License-Identifier: MIT
version = 1

[[annotations]]
path = "seeds/**"
SPDX-FileCopyrightText = "2026 Seed Makers"
SPDX-License-Identifier = "MIT"

[[annotations]]
path = ["pics/*.png"]
SPDX-FileCopyrightText = ["2024 A Painter"]
SPDX-License-Identifier = "MIT"
EOF

# Runs the generator on the tree; sets $status, and $said (its standard error).
generate() {
    python3 "$script" --root "$tree" "$@" >"$work/out" 2>"$work/err"
    status=$?
    said=$(cat "$work/err")
}
expectOutput() {
    local what=$1
    [ "$status" -eq 0 ] || fail "$what: exit status $status: $said"
    [ -z "$said" ] || fail "$what: said \"$said\""
    diff -u "$work/expected" "$work/out" >"$work/diff" || fail "$what differs: $(cat "$work/diff")"
}

generate --name Fixture --contact "Fixture developers <dev@fixture.example>" \
    --source https://fixture.example
# Debian's * takes in sub-folders, so pics/*.png is written as the one file it covers.
cat >"$work/expected" <<'EOF'
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: Fixture
Upstream-Contact: Fixture developers <dev@fixture.example>
Source: https://fixture.example

Files: *
Copyright: 2026 Fixture developers
License: MIT

Files: seeds/*
Copyright: 2026 Seed Makers
License: MIT

Files: pics/a.png
Copyright: 2024 A Painter
License: MIT

Files: other/bsd.c
Copyright: 2025 Someone Else
License: BSD-3-Clause

Files: seeds/notes.md
Copyright: 2026 Fixture developers
License: MIT

License: BSD-3-Clause
 BSD, one paragraph

License: MIT
 MIT, first paragraph
 .
 second paragraph
EOF
expectOutput "the package's copyright file"

# The same, into a file, which a second run leaves as it is.
generate --output "$work/copyright"
[ "$status" -eq 0 ] || fail "writing the copyright file: exit status $status: $said"
touch -d @1000000000 "$work/copyright"
generate --output "$work/copyright"
[ "$(stat -c %Y "$work/copyright")" = 1000000000 ] \
    || fail "an unchanged copyright file was written again"

generate --reuse-dep5
cat >"$work/expected" <<'EOF'
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/

Files: seeds/*
Copyright: 2026 Seed Makers
License: MIT

Files: pics/a.png
Copyright: 2024 A Painter
License: MIT
EOF
expectOutput "the .reuse/dep5 for reuse 1.x"

# A file with neither licence nor holder, and one with a licence alone: each named, nothing written.
printf 'no header\n' >notes.txt
printf '# SPDX-License-Identifier: MIT\n' >half.sh
generate --output "$work/unlicensed"
[ "$status" -eq 1 ] || fail "files without a licence or holder: exit status $status, not 1"
[[ "$said" == *"notes.txt: no licence and no copyright"* ]] || fail "notes.txt was not named: $said"
[[ "$said" == *"half.sh: no copyright;"* ]] || fail "half.sh was not named: $said"
[ "$(wc -l <"$work/err")" -eq 2 ] || fail "not one line for each of the two files: $said"
[ ! -e "$work/unlicensed" ] || fail "a copyright file was written all the same"
rm notes.txt half.sh

# With git: its tracked files, and with --untracked those it does not ignore; never an ignored
# one, nor one deleted from the work tree. The build tree, which only the walk leaves out, goes.
if command -v git >/dev/null; then
    git init -q . && git add .gitignore src doc && git add -f run.log \
        && git -c user.name=t -c user.email=t@t commit -qm fixture \
        || fail "git could not make the fixture"
    git rm -q --cached run.log && rm -r doc/readme.md build
    generate --list
    [ "$(tr '\0' ' ' <"$work/out")" = ".gitignore src/main.cpp " ] \
        || fail "git's files: $(tr '\0' ' ' <"$work/out")"
    generate --list --untracked
    expected=".gitignore LICENSES/BSD-3-Clause.txt LICENSES/MIT.txt REUSE.toml other/bsd.c "
    expected+="pics/a.png pics/sub/b.png pics/sub/b.png.license run.sh seeds/deep/two "
    expected+="seeds/notes.md seeds/one src/main.cpp "
    [ "$(tr '\0' ' ' <"$work/out")" = "$expected" ] \
        || fail "git's files and the untracked ones: $(tr '\0' ' ' <"$work/out")"
    echo "debian-copyright: the files git has, with and without the untracked ones"
fi

echo "debian-copyright: the copyright file, the dep5 and the unlicensed files as the tree has them"
# REUSE-IgnoreEnd
