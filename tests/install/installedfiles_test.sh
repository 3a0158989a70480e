#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Pavonne developers
# SPDX-License-Identifier: MIT

# Checks what `cmake --install` laid down in a prefix: exactly the program's files, each where a
# desktop looks for it, passing the desktop's own validators, and agreeing with one another.
#   installedfiles_test.sh PREFIX SOURCE_DIR VERSION APP_ID
set -uo pipefail

prefix=${1:?prefix}
source=${2:?source dir}
version=${3:?version}
id=${4:?app id}
desktop=$prefix/share/applications/$id.desktop
metainfo=$prefix/share/metainfo/$id.metainfo.xml

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# Nothing more, nothing less: a stray file here would be one more thing every package ships. The
# copyright file and the changelog are the Debian package's own (debianpackage_test.sh).
expected="bin/pavonne
share/applications/$id.desktop
share/icons/hicolor/128x128/apps/$id.png
share/icons/hicolor/16x16/apps/$id.png
share/icons/hicolor/256x256/apps/$id.png
share/icons/hicolor/32x32/apps/$id.png
share/icons/hicolor/48x48/apps/$id.png
share/icons/hicolor/64x64/apps/$id.png
share/icons/hicolor/scalable/apps/$id.svg
share/man/man1/pavonne.1.gz
share/metainfo/$id.metainfo.xml"
actual=$(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
[ "$actual" = "$expected" ] || fail "installed files differ from the expected ones:
$(diff <(echo "$expected") <(echo "$actual"))"

[ -x "$prefix/bin/pavonne" ] || fail "bin/pavonne is not executable"

# desktop-file-validate prints hints and warnings but still exits 0 for them: any output fails.
if ! output=$(desktop-file-validate "$desktop" 2>&1) || [ -n "$output" ]; then
    fail "desktop-file-validate: $output"
fi

# appstreamcli exits 0 with infos; only the pass line may be printed. The tree check also
# resolves the launchable desktop entry next to the metainfo. The developer's tag is AppStream
# 1.0's, which Debian 12's appstream 0.16 does not know yet and names as its one info.
for check in "validate --no-net $metainfo" "validate-tree --no-net $prefix"; do
    # shellcheck disable=SC2086
    output=$(appstreamcli $check 2>&1)
    status=$?
    issues=$(grep -E '^ *[EWI]: ' <<<"$output")
    if appstreamcli --version | grep -q 'version: 0\.'; then
        issues=$(grep -Ev '^ *I: [^ ]+ unknown-tag developer$' <<<"$issues")
    fi
    if [ "$status" -ne 0 ] || [ -n "$issues" ]; then
        fail "appstreamcli $check: $output"
    fi
done

# One id, one binary and one version across the desktop entry, the metainfo and the build.
desktopKey() { sed -n "s/^$1=//p" "$desktop"; }
[ "$(desktopKey Icon)" = "$id" ] || fail "the desktop entry's Icon is not $id"
[ "$(desktopKey Exec)" = pavonne ] || fail "the desktop entry does not start pavonne"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" \
    || fail "the metainfo does not launch $id.desktop"
grep -q '<binary>pavonne</binary>' "$metainfo" || fail "the metainfo does not provide pavonne"
grep -Eq "<release version=\"$version\" date=\"[0-9]{4}-[0-9]{2}-[0-9]{2}\"" "$metainfo" \
    || fail "the metainfo has no dated release $version"
zcat "$prefix/share/man/man1/pavonne.1.gz" | grep -q "^\.TH PAVONNE 1 .* \"Pavonne $version\"" \
    || fail "the manual page is not the one of release $version"
# Its exit statuses are the ones the refusal, lost-display and signal tests see.
exitStatus=$(zcat "$prefix/share/man/man1/pavonne.1.gz" | sed -n '/^\.SH EXIT STATUS/,/^\.SH [^E]/p' \
    | tr '\n' ' ')
for said in "^.SH EXIT STATUS 0 after" " 1 when no display can be opened" "when the display goes away" \
    "143 for .BR SIGTERM" "130 for .B SIGINT" "129 for .BR SIGHUP" "SIGNALS below" "\.SH SIGNALS"; do
    grep -q -- "$said" <<<"$exitStatus" || fail "the manual page's EXIT STATUS does not say: $said"
done

# The screenshot named in the metainfo is the one kept in the source tree, at the size it says.
pngSize() { od -An -tu1 -j16 -N8 "$1" | awk '{ print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8 }'; }
screenshot=$(sed -n 's|.*<image type="source" width="\([0-9]*\)" height="\([0-9]*\)">https://raw.githubusercontent.com/pavonne/pavonne/main/\(.*\)</image>.*|\1x\2 \3|p' "$metainfo")
read -r shotSize shotPath <<<"$screenshot"
if [ -z "$screenshot" ] || [ ! -f "$source/$shotPath" ]; then
    fail "the metainfo's screenshot is not a file of the repository: $screenshot"
elif [ "$(pngSize "$source/$shotPath")" != "$shotSize" ]; then
    fail "$shotPath is $(pngSize "$source/$shotPath"), the metainfo says $shotSize"
fi

# Each theme size holds a picture of that size.
for dir in "$prefix"/share/icons/hicolor/*x*/apps; do
    size=$(basename "$(dirname "$dir")")
    [ "$(pngSize "$dir/$id.png")" = "$size" ] || fail "the $size icon is $(pngSize "$dir/$id.png")"
done
cmp -s "$prefix/share/icons/hicolor/scalable/apps/$id.svg" "$source/assets/pavonne.svg" \
    || fail "the scalable icon is not the program's drawing"

if [ "$failures" -gt 0 ]; then
    exit 1
fi
echo "installed files: all checks passed"
