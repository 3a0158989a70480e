// SPDX-FileCopyrightText: 2026 The Pavonne developers
// SPDX-License-Identifier: MIT

#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include <xcb/xcb.h>

#include "subject.h"
#include "windowproperties.h"
#include "xcbcore.h"

// The probe's X client: it sends keys and pointer events through XTEST, watches windows with
// DAMAGE, and places and focuses the windows as a window manager would.
class XServer {
public:
    XServer();

    [[noreturn]] static void fail(const char *what);

    void roundTrip();
    int fileDescriptor() const { return xcb_get_file_descriptor(m_connection.get()); }
    XcbReply<xcb_generic_event_t> pollEvent()
    {
        return XcbReply<xcb_generic_event_t>(xcb_poll_for_event(m_connection.get()));
    }
    bool failed() const { return xcb_connection_has_error(m_connection.get()) != 0; }
    uint8_t damageEvent() const { return m_damageEvent; }

    std::optional<uint32_t> windowPid(xcb_window_t window) const { return m_windows->pid(window); }
    bool isNormalWindow(xcb_window_t window) const { return m_windows->isNormal(window); }

    void watchDamage(xcb_window_t window);
    // Without a window manager the window goes where it is told and keeps its size.
    Rect place(xcb_window_t window, int x, int y);
    // What a window manager does when the user picks the window: it becomes the active one.
    void giveFocus(xcb_window_t window);

    bool hasRootProperty(std::string_view name);
    // The whole screen, one 0xRRGGBB value a pixel, row by row.
    std::vector<uint32_t> screenshot(int &width, int &height);

    void key(uint32_t keysym, bool press);
    void moveTo(int x, int y) { fake(XCB_MOTION_NOTIFY, 0, x, y); }
    void button(bool press) { fake(press ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, 1, 0, 0); }

private:
    void fake(uint8_t type, uint8_t detail, int x, int y);
    void readKeyboardMapping();

    XcbConnection m_connection;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    std::optional<WindowProperties> m_windows;
    uint8_t m_damageEvent = 0;
    std::map<xcb_keysym_t, uint8_t> m_keycodes;
};

// Keysyms of the keys the cases type (X11/keysymdef.h).
constexpr uint32_t keyBackSpace = 0xff08;
constexpr uint32_t keyLeft = 0xff51;
constexpr uint32_t keyRight = 0xff53;
constexpr uint32_t keyControl = 0xffe3;
constexpr uint32_t keySuper = 0xffeb;
