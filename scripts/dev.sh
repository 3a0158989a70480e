#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Pavonne developers
# SPDX-License-Identifier: MIT

# Set-up, build, run and test on Debian 12, 13 and testing.
#   scripts/dev.sh run    install what is missing, build, start the program
#   scripts/dev.sh test   install what is missing, build, run every test
#   scripts/dev.sh build  install what is missing and build
#   scripts/dev.sh quick  install what is missing, build, run the unit and window tests of build/
#   scripts/dev.sh desktop [NAME]
#                         install what is missing, build, run the window tests (those whose names
#                         match NAME, a ctest -R pattern) as on a developer's desktop
#   scripts/dev.sh packages COMMAND
#                         list the Debian packages COMMAND installs where they are missing
#   scripts/dev.sh bench [COMMAND...]
#                         install what the benchmarks use, build, run COMMAND (bench/startup.sh and
#                         bench/keystroke.sh when none is given)
# Each installs only what it uses: build and run what building needs (and run, Qt's plugins).
set -euo pipefail

cd "$(dirname "$0")/.."
root=$PWD
build=$root/build
# Fewer on a machine shared with others: PAVONNE_JOBS=8 scripts/dev.sh test
jobs=${PAVONNE_JOBS:-$(nproc)}

# The release decides the few package names that differ between Debian 12, 13 and testing.
release=unknown
clangRuntime=libclang-rt-dev
if [ -r /etc/os-release ]; then
    # shellcheck source=/dev/null
    release=$(. /etc/os-release && echo "${VERSION_CODENAME:-${ID:-unknown}}")
fi
case "$release" in
bookworm)
    releaseName="Debian 12 (bookworm)"
    clangRuntime=libclang-rt-14-dev
    ;;
trixie) releaseName="Debian 13 (trixie)" ;;
forky) releaseName="Debian testing (forky)" ;;
*) releaseName= ;;
esac

command=${1:-}
# The packages are chosen for this command; `packages COMMAND` only lists those of COMMAND.
chosenFor=$command
[ "$command" != packages ] || chosenFor=${2:-}

# Each package: the commands it is for, and why. "build" is every command, since each configures
# and builds the program, its tests and its benchmarks first; "tests" is quick, test and desktop.
packages=()
neededFor=()
need() {
    local commands=$1 purpose=$2
    shift 2
    local wanted=" ${commands//,/ } "
    wanted=${wanted/ tests / quick test desktop }
    neededFor+=("$(printf '    %-44s %-22s %s' "$*" "${commands//,/, }" "$purpose")")
    if [[ "$wanted" == *" build "* || "$wanted" == *" $chosenFor "* ]]; then
        packages+=("$@")
    fi
}
need build "the toolchain" build-essential cmake ninja-build pkg-config
need build "the windows (Qt 6 Widgets)" qt6-base-dev
[ "$release" != bookworm ] || need build "Qt 6.4's Wayland connection (its private header)" qt6-base-private-dev
need build "the Wayland protocol: does the compositor draw frames" libwayland-dev
need build "X11 workarounds, Paste's own X connection; tests: X clients" libxcb1-dev
need build "upper case of any letter in messages" libicu-dev
need build "unit tests" libgtest-dev
need build "the .deb's copyright file, made from each file's licence" python3
need build "the decimal-comma and Turkish locales the tests compile" locales
need build "tests/support: the tests' and probes' AT-SPI client" libatspi2.0-dev
need build "bench/: Google Benchmark" libbenchmark-dev
need build "bench/keystroke: keys sent, repaints watched" libxcb-xtest0-dev libxcb-damage0-dev
need run,tests,bench "Qt's Wayland platform" qt6-wayland
need run,tests "Qt's own texts in the user's language" qt6-translations-l10n
need tests,bench "a real X server for the window tests and probes" xvfb xauth
need tests,bench "a second program on the clipboard" xclip
need tests,bench "real key and mouse events, window look-ups" xdotool x11-utils
need tests,bench "a known font, so screenshots are stable" fonts-dejavu-core
need tests,bench "a desktop's fonts (GNOME's, KDE's default)" fonts-noto-core
need tests,bench "AT-SPI's bus and a session bus: the controls read" at-spi2-core dbus
need tests,bench "Wayland compositors nested in Xvfb" weston mutter
need tests "KWin, with its own frames (without Breeze it draws none)" kwin-wayland kwin-style-breeze
need tests,bench "wl-copy, wl-paste: the other program on Wayland" wl-clipboard
need tests "the program as an X client on Wayland" xwayland
need tests,bench "tests: proof that the program writes no file; bench: idle calls" strace
need tests "the screen reader test" orca
need tests "desktop-file-validate for the desktop entry" desktop-file-utils
need tests "appstreamcli validate for the metainfo" appstream
need tests "the icon theme the installed icon joins" hicolor-icon-theme
need tests "dpkg-shlibdeps: the .deb's Qt dependencies" dpkg-dev
need tests "Debian's checks of the .deb" lintian
need test,desktop "a window manager for the desktop-like pass" openbox
need test,desktop "a desktop's bus launcher, which no test may set off" dbus-x11
need test "fuzz/: libFuzzer and its sanitizer runtimes" clang "$clangRuntime"
need test "the format check of the sources" clang-format git
need test "clazy: Qt's own checks of the sources" clazy
need test "reuse lint: the licence and copyright of every file" reuse
need test "scripts/on-debian.sh: a root of another Debian release" mmdebstrap
need bench "a GTK 3 colour chooser beside the floors" zenity
need bench "the commit the figures were measured at" git

sudo=()
if [ "$(id -u)" -ne 0 ]; then
    sudo=(sudo)
fi

installMissing() {
    local missing=()
    for package in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' \
            || missing+=("$package")
    done
    if [ -z "$releaseName" ]; then
        echo "dev.sh: this is $release, not a Debian release whose package names this script knows" >&2
        echo "(Debian 12 bookworm, 13 trixie, testing forky)." >&2
        if [ ${#missing[@]} -gt 0 ]; then
            echo "It needs, for each command, by purpose (with Debian's names):" >&2
            printf '%s\n' "${neededFor[@]}" >&2
            echo "These are not installed under those names: ${missing[*]}" >&2
            exit 1
        fi
        return 0
    fi
    echo "dev.sh: $releaseName"
    if [ ${#missing[@]} -gt 0 ] && [ ${#sudo[@]} -gt 0 ] && ! command -v sudo >/dev/null; then
        echo "dev.sh: these Debian packages are missing, and there is no sudo to install them with:" >&2
        echo "    ${missing[*]}" >&2
        echo "Install them as root, then run this again:" >&2
        echo "    apt-get install --no-install-recommends ${missing[*]}" >&2
        exit 1
    fi
    if [ ${#missing[@]} -gt 0 ]; then
        echo "Installing: ${missing[*]}"
        "${sudo[@]}" apt-get update -qq
        "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
            apt-get install -y -qq --no-install-recommends "${missing[@]}"
    fi
}

# The window tests again as on a developer's desktop: a window manager on each test's display and
# a private session bus (tests/support/on-xvfb.sh), a Turkish locale with German numbers, and what a
# session leaves in the environment: a scale factor, its type and desktop, no runtime folder and no
# bus address (with dbus-x11's launcher installed). Each test must set up what it relies on.
desktopTests() {
    # The locales the build compiles for the locale test (tests/core).
    local locales=$build/tests/core/locale
    cmake --build --preset dev --target pavonne_test_locale >/dev/null
    env -u XDG_RUNTIME_DIR -u DBUS_SESSION_BUS_ADDRESS -u LC_ALL -u LANGUAGE \
        PAVONNE_TEST_DESKTOP=1 LOCPATH="$locales" LANG=tr_TR.UTF-8 LC_NUMERIC=de_DE.UTF-8 \
        QT_SCALE_FACTOR=1.5 GDK_SCALE=2 QT_QPA_PLATFORMTHEME=gtk3 XDG_SESSION_TYPE=x11 \
        XDG_CURRENT_DESKTOP=GNOME \
        ctest --test-dir "$build" --output-on-failure -j "$jobs" -L window "$@"
}

# The three trees are CMakePresets.json's dev, asan and fuzz.
buildProgram() {
    cmake --preset dev >/dev/null
    cmake --build --preset dev -j "$jobs"
}

buildSanitized() {
    cmake --preset asan >/dev/null
    cmake --build --preset asan -j "$jobs"
}

# The code as .clang-format has it; a file that differs fails the test command. A test waits on a
# condition (QTRY_*, QTest::qWaitFor), never for a while.
checkFormat() {
    git -C "$root" ls-files -z '*.cpp' '*.h' | (cd "$root" && xargs -0 clang-format --dry-run --Werror)
    if git -C "$root" grep -n 'QTest::qWait(' -- tests bench; then
        echo "dev.sh: the tests above wait for a while; wait on a condition (QTest::qWaitFor)" >&2
        return 1
    fi
}

# Qt's own checks (clazy, levels 0 to 2) of the program's sources, as the dev tree compiles them;
# any finding fails the test command. A line a check does not fit says so itself
# (// clazy:exclude=CHECK, with why).
checkClazy() {
    (cd "$root" && git ls-files -z 'app/*.cpp' 'core/*.cpp' 'desktop/*.cpp' 'ui/*.cpp') \
        | (cd "$root" && xargs -0 -n 1 -P "$jobs" clazy-standalone -p "$build" \
            --checks=level0,level1,level2 --header-filter="$root/(app|core|desktop|ui)/" \
            --ignore-dirs="$build" 2>&1) | tee "$build/clazy.log"
    if grep -q -e 'warning:' -e 'error:' "$build/clazy.log"; then
        echo "clazy: $(grep -c -e 'warning:' -e 'error:' "$build/clazy.log") findings (build/clazy.log)" >&2
        return 1
    fi
}

# libFuzzer comes with clang only, so the fuzz targets get a build tree of their own.
buildFuzz() {
    cmake --preset fuzz >/dev/null
    cmake --build --preset fuzz -j "$jobs"
}

case "$command" in
run)
    installMissing
    buildProgram
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
        echo "pavonne: no display to open a window on; to start it under Xvfb: xvfb-run -a $build/app/pavonne" >&2
        exit 1
    fi
    exec "$build/app/pavonne"
    ;;
test)
    installMissing
    echo "== Format"
    checkFormat
    buildProgram
    echo "== clazy"
    checkClazy
    echo "== Licence and copyright of every file (reuse lint)"
    scripts/reuse-lint.sh
    buildSanitized
    buildFuzz
    echo "== Core tests with AddressSanitizer and UndefinedBehaviorSanitizer"
    ctest --preset asan -j "$jobs"
    echo "== All tests"
    # Window tests need a real X server; each gets a fresh one of its own. As root, the package
    # test also installs the .deb onto this machine and purges it again.
    PAVONNE_TEST_SYSTEM_INSTALL=1 ctest --test-dir "$build" --output-on-failure -j "$jobs"
    echo "== Window tests on a desktop-like display"
    desktopTests
    echo "== Fuzz targets, briefly"
    ctest --preset fuzz -j "$jobs"
    ;;
build)
    installMissing
    buildProgram
    ;;
quick)
    installMissing
    buildProgram
    ctest --test-dir "$build" --output-on-failure -j "$jobs" -L '^(unit|window)$'
    ;;
desktop)
    installMissing
    buildProgram
    desktopTests ${2:+-R "$2"}
    ;;
packages)
    printf '%s\n' "${packages[@]}"
    ;;
bench)
    installMissing
    buildProgram
    shift
    if [ $# -eq 0 ]; then
        bench/startup.sh
        bench/keystroke.sh
    else
        "$@"
    fi
    ;;
*)
    echo "usage: $0 run|test|build|quick|desktop [NAME]|bench [COMMAND...]|packages COMMAND" >&2
    exit 2
    ;;
esac
