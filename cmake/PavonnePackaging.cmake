# SPDX-FileCopyrightText: 2026 The Pavonne developers
# SPDX-License-Identifier: MIT

# The Debian package, built from the install rules by `cpack -G DEB` in the build tree.
set(CPACK_PACKAGE_NAME pavonne)
set(CPACK_PACKAGE_VENDOR "The Pavonne developers")
set(CPACK_PACKAGE_CONTACT "The Pavonne developers <dev@pavonne.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
# Wrapped by hand: dpkg shows the lines as they are.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Pavonne mixes a screen colour from its red, green and blue components,\n"
    "set with scroll bars, decimal fields or a six-digit hexadecimal value\n"
    "that stay in step as you type. A swatch shows the colour, and the\n"
    "hexadecimal value can be copied to and pasted from the clipboard.")
set(CPACK_PACKAGE_HOMEPAGE_URL "${PROJECT_HOMEPAGE_URL}")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSES/MIT.txt")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

# One package of everything installed plus the Debian-only files (the debian component).
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENTS_ALL Unspecified debian)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The Qt libraries the binary really links, with the versions it was built against, as
# dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# On Qt 6.4 the program uses Qt's private platform header, whose ABI holds for that Qt release
# alone: Debian's Qt names it as this virtual package.
if(Qt6_VERSION VERSION_LESS 6.5)
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-base-abi (= ${Qt6_VERSION})")
endif()
# The X11 platform plugin comes with libqt6gui6; these two are wanted, not needed: the theme's
# index, without which Qt ignores the installed icon and the window shows the bundled one, and
# Qt's Wayland plugin, without which a Wayland desktop runs the program through XWayland.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "hicolor-icon-theme, qt6-wayland")

include(CPack)
