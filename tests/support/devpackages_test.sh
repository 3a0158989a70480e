#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Pavonne developers
# SPDX-License-Identifier: MIT

# scripts/dev.sh installs for each command what that command uses: building the program takes no
# compositor, screen reader or fuzzing compiler, and every test tool comes with the test commands.
#   devpackages_test.sh
set -uo pipefail

script=$(cd "$(dirname "$0")/../.." && pwd)/scripts/dev.sh
failures=0

# command | packages it installs | packages it leaves alone (comma-separated)
cases=(
    "build|build-essential,cmake,qt6-base-dev,libgtest-dev,libbenchmark-dev,python3|weston,mutter,kwin-wayland,orca,lintian,xvfb,clang,clazy,reuse,zenity,qt6-wayland,mmdebstrap"
    "run|qt6-base-dev,qt6-wayland,qt6-translations-l10n|weston,orca,xvfb,lintian,clang"
    "quick|xvfb,xdotool,weston,mutter,kwin-wayland,orca,lintian,qt6-wayland|clang,clazy,reuse,mmdebstrap,zenity,openbox"
    "test|xvfb,weston,orca,lintian,clang,clang-format,clazy,reuse,mmdebstrap,openbox,dbus-x11|zenity"
    "desktop|xvfb,openbox,dbus-x11,orca|clang,clazy,reuse,mmdebstrap,zenity"
    "bench|xvfb,weston,mutter,strace,zenity,git|orca,lintian,clang,clazy,kwin-wayland"
)
for row in "${cases[@]}"; do
    IFS='|' read -r command installs leaves <<<"$row"
    chosen=" $("$script" packages "$command" | tr '\n' ' ') "
    problems=()
    for package in ${installs//,/ }; do
        [[ "$chosen" == *" $package "* ]] || problems+=("lacks $package")
    done
    for package in ${leaves//,/ }; do
        [[ "$chosen" != *" $package "* ]] || problems+=("installs $package")
    done
    if [ ${#problems[@]} -eq 0 ]; then
        echo "PASS ($command)"
    else
        failures=$((failures + 1))
        echo "FAIL ($command): ${problems[*]}"
    fi
done
[ "$failures" -eq 0 ]
