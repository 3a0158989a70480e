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

# Each package, and why the project needs it.
packages=()
neededFor=()
need() {
    local purpose=$1
    shift
    packages+=("$@")
    neededFor+=("$(printf '    %-44s %s' "$*" "$purpose")")
}
need "the toolchain" build-essential cmake ninja-build pkg-config
need "the windows (Qt 6 Widgets)" qt6-base-dev
need "Qt's own texts in the user's language" qt6-translations-l10n
need "unit tests" libgtest-dev
need "bench/" libbenchmark-dev
need "the decimal-comma locale test" locales
need "a real X server for the window tests" xvfb xauth
need "a second program on the clipboard" xclip
need "real key and mouse events, window look-ups" xdotool x11-utils
need "X11 workarounds, Paste's own X connection; tests: X clients" libxcb1-dev
need "bench/keystroke: keys sent, repaints watched" libxcb-xtest0-dev libxcb-damage0-dev
need "tests/support: the tests' and probes' AT-SPI client" libatspi2.0-dev
need "upper case of any letter in messages" libicu-dev
need "a known font, so screenshots are stable" fonts-dejavu-core
need "a desktop's fonts (GNOME's, KDE's default)" fonts-noto-core
need "desktop-file-validate for the desktop entry" desktop-file-utils
need "appstreamcli validate for the metainfo" appstream
need "the icon theme the installed icon joins" hicolor-icon-theme
need "dpkg-shlibdeps: the .deb's Qt dependencies" dpkg-dev
need "Debian's checks of the .deb" lintian
need "Qt's Wayland platform" qt6-wayland
need "the Wayland protocol: does the compositor draw frames" libwayland-dev
[ "$release" != bookworm ] || need "Qt 6.4's Wayland connection (its private header)" qt6-base-private-dev
need "Wayland compositors for the Wayland tests" weston mutter kwin-wayland
need "KWin's own frames (without it KWin draws none)" kwin-style-breeze
need "wl-copy, wl-paste: the other program on Wayland" wl-clipboard
need "the program as an X client on Wayland" xwayland
need "proof that the program writes no file" strace
need "the screen reader test: Orca, its bus, a session bus" orca at-spi2-core dbus
need "a window manager for the desktop-like pass" openbox
need "a desktop's bus launcher, which no test may set off" dbus-x11
need "fuzz/: libFuzzer and its sanitizer runtimes" clang "$clangRuntime"
need "the format check of the sources" clang-format git
need "reuse lint: the licence and copyright of every file" reuse
need "scripts/on-debian.sh: a root of another Debian release" mmdebstrap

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
            echo "It needs, by purpose (with Debian's names):" >&2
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

# The code as .clang-format has it; a file that differs fails the test command.
checkFormat() {
    git -C "$root" ls-files -z '*.cpp' '*.h' | (cd "$root" && xargs -0 clang-format --dry-run --Werror)
}

# libFuzzer comes with clang only, so the fuzz targets get a build tree of their own.
buildFuzz() {
    cmake --preset fuzz >/dev/null
    cmake --build --preset fuzz -j "$jobs"
}

command=${1:-}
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
*)
    echo "usage: $0 run|test|build|quick|desktop [NAME]" >&2
    exit 2
    ;;
esac
