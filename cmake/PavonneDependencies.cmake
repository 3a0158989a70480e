# SPDX-FileCopyrightText: 2026 The Pavonne developers
# SPDX-License-Identifier: MIT

# Every package the program itself is built from, looked for once and here, each with what it is
# for. Found at the top of the tree, their targets are seen by every folder beneath. The tests,
# the benchmarks and the fuzz targets look for what only they need in their own folders.

if(PAVONNE_GUI)
    find_package(Qt6 6.4 REQUIRED COMPONENTS Widgets)
    set_package_properties(Qt6 PROPERTIES TYPE REQUIRED PURPOSE "the program's windows")
    # What Qt 6.4, the oldest Qt the program is built on, already calls deprecated is left out of
    # Qt's headers, so that a call of it fails there first (Qt 6.4 reads the BEFORE form, later
    # Qts the UP_TO form). What later Qts deprecate, their warnings name, errors in the dev tree.
    add_compile_definitions(QT_DISABLE_DEPRECATED_BEFORE=0x060500
                            QT_DISABLE_DEPRECATED_UP_TO=0x060400)
endif()

# Unicode's character properties, case mapping and UTF-8 and UTF-16 walking. Qt loads the same
# library into the program already.
find_package(ICU REQUIRED COMPONENTS uc)
set_package_properties(ICU PROPERTIES TYPE REQUIRED
    PURPOSE "the capital of any letter in messages, whole characters in typed text")

if(PAVONNE_GUI)
    find_package(X11 REQUIRED)
    set_package_properties(X11 PROPERTIES TYPE REQUIRED
        PURPOSE "Paste's own X connection, two workarounds of Qt 6.4 on X11, the tests' and probes' X clients")

    # On Wayland the program asks the compositor, on Qt's own connection, whether it draws the
    # windows' frames. Qt 6.4 gives its connection out only through its private platform header
    # (Debian: qt6-base-private-dev), which comes with Qt6::Gui there; Qt 6.5 and later, through
    # QNativeInterface. The protocol is libwayland-client's (libwayland-dev).
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(Wayland REQUIRED IMPORTED_TARGET wayland-client)
endif()
