# Every package the program itself is built from, looked for once and here, each with what it is
# for. Found at the top of the tree, their targets are seen by every folder beneath. The tests,
# the benchmarks and the fuzz targets look for what only they need in their own folders.

if(PAVONNE_GUI)
    find_package(Qt6 6.4 REQUIRED COMPONENTS Widgets)
    set_package_properties(Qt6 PROPERTIES TYPE REQUIRED PURPOSE "the program's windows")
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
    # (Debian: qt6-base-private-dev); the protocol is libwayland-client's (libwayland-dev).
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(Wayland REQUIRED IMPORTED_TARGET wayland-client)
endif()
