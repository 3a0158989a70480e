#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Pavonne developers
# SPDX-License-Identifier: MIT

# Builds the Debian package with CPack in a folder of its own and checks what it declares. When
# asked (PAVONNE_TEST_SYSTEM_INSTALL=1), it also installs it with dpkg, runs the installed
# /usr/bin/pavonne on an X server of its own until its main window maps, and removes the package
# again, leaving the machine as it was; that needs root, and is skipped when pavonne is already
# installed, which the test must not disturb.
#   debianpackage_test.sh BUILD_DIR ON_XVFB APP_ID QT_VERSION
set -uo pipefail

build=${1:?build dir}
onXvfb=${2:?on-xvfb.sh}
id=${3:?app id}
qtVersion=${4:?Qt version}
mode=check
[ "${PAVONNE_TEST_SYSTEM_INSTALL:-}" = 1 ] && mode=install
metainfo=$build/data/$id.metainfo.xml

source "$(dirname "$0")/../support/testlib.sh"

for tool in dpkg-deb dpkg-shlibdeps cpack; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
done
if [ "$mode" = install ]; then
    [ "$(id -u)" -eq 0 ] || skip "installing a package needs root"
    for tool in dpkg flock; do
        command -v "$tool" >/dev/null || skip "$tool is not installed"
    done
fi

makeWork
installed=
purgeAtExit() {
    if [ -n "$installed" ]; then
        dpkg --purge pavonne >"$work/purge.log" 2>&1 || cat "$work/purge.log" >&2
    fi
}
atExit purgeAtExit

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 \
    || fail "cpack failed: $(cat "$work/cpack.log")"
deb=$(find "$work/out" -maxdepth 1 -name 'pavonne_*.deb' | head -n 1)
[ -n "$deb" ] || fail "cpack made no pavonne_*.deb: $(cat "$work/cpack.log")"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = pavonne ] || fail "the package is named $(field Package)"
[ "$(field Section)" = graphics ] || fail "the section is $(field Section)"
[ -n "$(field Description)" ] || fail "the package has no description"
contact=$(sed -n 's|.*<update_contact>\(.*\)</update_contact>.*|\1|p' "$metainfo")
[[ "$(field Maintainer)" == *"<$contact>" ]] \
    || fail "the maintainer ($(field Maintainer)) is not the metainfo's contact $contact"
depends=$(field Depends)
# From Debian 13 on, the libraries carry the 64-bit time transition's t64 in their names.
for library in libqt6core6 libqt6gui6 libqt6widgets6; do
    grep -Eq "(^|, )$library(t64)?( |,|$)" <<<"$depends" || fail "Depends lacks $library: $depends"
done
# Qt's private platform header, used before Qt 6.5, holds for the one Qt release built against.
abi="qt6-base-abi (= $qtVersion)"
if [ "$(printf '%s\n' "$qtVersion" 6.5 | sort -V | head -n 1)" != 6.5 ]; then
    [[ "$depends" == *"$abi"* ]] || fail "Depends lacks $abi: $depends"
else
    [[ "$depends" != *qt6-base-abi* ]] || fail "Depends names Qt's private ABI on Qt $qtVersion: $depends"
fi
echo "Depends: $depends"

# What debhelper would add, in the package only: the copyright file, in Debian's machine-readable
# format (made by scripts/debian-copyright.py), and the changelog of this release.
dpkg-deb -x "$deb" "$work/contents" || fail "dpkg-deb could not unpack the package"
docs=$work/contents/usr/share/doc/pavonne
copyright=$docs/copyright
[ -f "$copyright" ] || fail "the package has no copyright file"
format="Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"
[ "$(head -n 1 "$copyright")" = "$format" ] \
    || fail "the copyright file does not begin with \"$format\": $(head -n 1 "$copyright")"
# Later paragraphs override earlier ones for the files they name, so the one for every file first.
files=$(grep -m 1 '^Files:' "$copyright")
[ "$files" = "Files: *" ] || fail "the copyright file's first Files paragraph is \"$files\", not \"Files: *\""
# The licence paragraph, its lines one space in and " ." for an empty one, is the licence's text.
awk 'BEGIN { RS = ""; FS = "\n" }
     $1 == "License: MIT" {
         for (i = 2; i <= NF; i++) { line = $i; if (line == " .") line = ""; else sub(/^ /, "", line); print line }
     }' "$copyright" >"$work/mit.txt"
cmp -s "$work/mit.txt" "$(dirname "$0")/../../LICENSES/MIT.txt" \
    || fail "the copyright file's License: MIT paragraph is not LICENSES/MIT.txt: $(cat "$copyright")"
version=$(field Version)
zcat "$docs/changelog.gz" | head -n 1 | grep -q "^pavonne ($version) " \
    || fail "the package's changelog does not begin with release $version"

# Debian's own judge of a package, where it is installed.
if command -v lintian >/dev/null; then
    lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 \
        || fail "lintian: $(cat "$work/lintian.log")"
fi

if [ "$mode" != install ]; then
    echo "debian package: built and checked; not installed (PAVONNE_TEST_SYSTEM_INSTALL=1 asks for it)"
    exit 0
fi

# One installation at a time, even from two build trees, with no lock file left behind: the lock
# is on dpkg's own folder (dpkg locks files inside it, not the folder). Never over an installation
# the machine had.
exec 9</var/lib/dpkg
flock -w 120 9 || fail "another package test held the lock for 2 minutes"
if dpkg-query -W -f='${Status}' pavonne 2>/dev/null | grep -q 'ok installed'; then
    skip "pavonne is already installed on this machine; the test leaves it alone"
fi

# dpkg refuses to run while apt holds its lock; wait for it a while.
for _ in $(seq 30); do
    dpkg -i "$deb" >"$work/install.log" 2>&1 && break
    grep -q 'lock' "$work/install.log" || break
    sleep 2
done
installed=yes
dpkg-query -W -f='${Status}' pavonne 2>/dev/null | grep -q 'install ok installed' \
    || fail "dpkg -i did not install the package: $(cat "$work/install.log")"
[ -x /usr/bin/pavonne ] || fail "the package put no /usr/bin/pavonne"

# The installed program, with nothing of the build tree in reach.
cat >"$work/run.sh" <<'EOF'
#!/usr/bin/env bash
cd /
/usr/bin/pavonne 2>"$1/program.log" &
pid=$!
# Asked again until it answers: xdotool gives up when a window it looks at goes away
# meanwhile, as the splash does at the hand-over.
window=
for _ in $(seq 150); do
    window=$(xdotool search --onlyvisible --pid "$pid" --name "Pavonne:" 2>/dev/null | head -n 1)
    [ -n "$window" ] && break
    sleep 0.1
done
alive=no
kill -0 "$pid" 2>/dev/null && alive=yes
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
[ -n "$window" ] && [ "$alive" = yes ]
EOF
chmod +x "$work/run.sh"
env -u LD_LIBRARY_PATH XDG_RUNTIME_DIR="$work" "$onXvfb" "$work/run.sh" "$work" \
    || fail "the installed program showed no main window within 15 s: $(cat "$work/program.log")"

dpkg --purge pavonne >"$work/purge.log" 2>&1 || fail "dpkg --purge failed: $(cat "$work/purge.log")"
installed=
dpkg-query -W -f='${Status}' pavonne 2>/dev/null | grep -q 'ok installed' \
    && fail "pavonne is still installed after dpkg --purge"
[ ! -e /usr/bin/pavonne ] || fail "/usr/bin/pavonne is left after removal"
[ ! -e /usr/share/applications/$id.desktop ] \
    || fail "the desktop entry is left after removal"

echo "debian package: built, installed, ran and removed"
