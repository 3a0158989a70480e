#!/usr/bin/env bash
# Set-up, build, run and test on Debian 12.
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

# Each package, and why the project needs it.
packages=(
    build-essential cmake ninja-build pkg-config  # the toolchain
    qt6-base-dev                                  # the windows (Qt 6 Widgets)
    qt6-translations-l10n                         # Qt's own texts in the user's language
    libgtest-dev                                  # unit tests
    libbenchmark-dev                              # bench/
    locales                                       # the decimal-comma locale test
    xvfb xauth                                    # a real X server for the window tests
    xclip                                         # a second program on the clipboard
    xdotool x11-utils                             # real key and mouse events, window look-ups
    libxcb1-dev                                   # X11 workarounds, Paste's own X connection; tests: X clients
    libxcb-xtest0-dev libxcb-damage0-dev          # bench/keystroke: keys sent, repaints watched
    libatspi2.0-dev                               # tests/support: the tests' and probes' AT-SPI client
    libicu-dev                                    # upper case of any letter in messages
    fonts-dejavu-core                             # a known font, so screenshots are stable
    fonts-noto-core                               # a desktop's fonts (GNOME's, KDE's default)
    desktop-file-utils                            # desktop-file-validate for the desktop entry
    appstream                                     # appstreamcli validate for the metainfo
    hicolor-icon-theme                            # the icon theme the installed icon joins
    dpkg-dev                                      # dpkg-shlibdeps: the .deb's Qt dependencies
    lintian                                       # Debian's checks of the .deb
    qt6-wayland                                   # Qt's Wayland platform
    qt6-base-private-dev libwayland-dev           # Qt's Wayland connection: does the compositor draw frames
    weston mutter kwin-wayland                    # Wayland compositors for the Wayland tests
    kwin-style-breeze                             # KWin's own frames (without it KWin draws none)
    wl-clipboard                                  # wl-copy, wl-paste: the other program on Wayland
    xwayland                                      # the program as an X client on Wayland
    strace                                        # proof that the program writes no file
    orca at-spi2-core dbus                        # the screen reader test: Orca, its bus, a session bus
    openbox                                       # a window manager for the desktop-like pass
    dbus-x11                                      # a desktop's bus launcher, which no test may set off
    clang libclang-rt-14-dev                      # fuzz/: libFuzzer and its sanitizer runtimes
    clang-format git                              # the format check of the sources
)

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
