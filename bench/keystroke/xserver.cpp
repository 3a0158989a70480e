// SPDX-FileCopyrightText: 2026 The Pavonne developers
// SPDX-License-Identifier: MIT

#include "xserver.h"

#include <cstdio>
#include <cstdlib>

#include <xcb/damage.h>
#include <xcb/xtest.h>

// Drives an X display through one xcb connection: it fakes input, arranges windows and reads back
// what the screen shows. The constructor does the setup the other methods rely on: it takes the
// first screen's root window, requires both extensions, loads the keysym table that key()
// searches, and ends with a round trip so that the event mask is in force. Keys, buttons and
// pointer moves all leave through fake(), which does not wait for the server. Errors that are
// checked end the process through fail().
XServer::XServer() : m_connection(xcb_connect(nullptr, nullptr))
{
    xcb_connection_t *connection = m_connection.get();
    if (xcb_connection_has_error(connection))
        fail("cannot open the display");
    m_root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    m_windows.emplace(connection);

    const xcb_query_extension_reply_t *damage = xcb_get_extension_data(connection, &xcb_damage_id);
    const xcb_query_extension_reply_t *test = xcb_get_extension_data(connection, &xcb_test_id);
    if (!damage || !damage->present || !test || !test->present)
        fail("the X server lacks DAMAGE or XTEST");
    // The server assigns extension event codes at run time, so the code to match is the
    // extension's base plus the event's offset.
    m_damageEvent = damage->first_event + XCB_DAMAGE_NOTIFY;
    // DAMAGE requires the client to negotiate a version before its other requests, such as the
    // create in watchDamage().
    XcbReply<xcb_damage_query_version_reply_t>(xcb_damage_query_version_reply(
        connection, xcb_damage_query_version(connection, 1, 1), nullptr));
    readKeyboardMapping();

    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, m_root, XCB_CW_EVENT_MASK, &mask);
    roundTrip();
}

void XServer::fail(const char *what)
{
    std::fprintf(stderr, "pavonne_keystroke_probe: %s\n", what);
    std::exit(1);
}

// The server handles one client's requests in order, so this harmless query's reply proves that
// everything sent earlier has been processed.
void XServer::roundTrip()
{
    XcbReply<xcb_get_input_focus_reply_t>(xcb_get_input_focus_reply(
        m_connection.get(), xcb_get_input_focus(m_connection.get()), nullptr));
}

void XServer::watchDamage(const xcb_window_t window)
{
    // Raw rectangles arrive for each drawing operation; the other levels depend on an accumulated
    // region that the client would have to subtract.
    xcb_damage_create(m_connection.get(), xcb_generate_id(m_connection.get()), window,
                      XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
    roundTrip();
}

Rect XServer::place(const xcb_window_t window, const int x, const int y)
{
    // Values must follow the order of the mask bits, lowest first: x, y, then stacking mode.
    const uint32_t values[] {static_cast<uint32_t>(x), static_cast<uint32_t>(y),
                             XCB_STACK_MODE_ABOVE};
    xcb_configure_window(m_connection.get(), window,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_STACK_MODE,
                         values);
    // Waiting for this reply also ensures that the server has handled the move.
    const XcbReply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(
        m_connection.get(), xcb_get_geometry(m_connection.get(), window), nullptr));
    if (!geometry)
        fail("the window went away");
    return {x, y, geometry->width, geometry->height};
}

void XServer::giveFocus(const xcb_window_t window)
{
    xcb_set_input_focus(m_connection.get(), XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
    xcb_flush(m_connection.get());
}

bool XServer::hasRootProperty(const std::string_view name)
{
    const xcb_atom_t atom = internedAtom(m_connection.get(), name);
    // A length of zero fetches no data; the reply's type alone tells whether the property exists.
    const XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        m_connection.get(),
        xcb_get_property(m_connection.get(), 0, m_root, atom, XCB_GET_PROPERTY_TYPE_ANY, 0, 0),
        nullptr));
    return reply && reply->type != XCB_ATOM_NONE;
}

std::vector<uint32_t> XServer::screenshot(int &width, int &height)
{
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection.get())).data;
    width = screen->width_in_pixels;
    height = screen->height_in_pixels;
    const XcbReply<xcb_get_image_reply_t> image(xcb_get_image_reply(
        m_connection.get(),
        xcb_get_image(m_connection.get(), XCB_IMAGE_FORMAT_Z_PIXMAP, m_root, 0, 0,
                      static_cast<uint16_t>(width), static_cast<uint16_t>(height), ~0U),
        nullptr));
    // The copy below needs four bytes a pixel: 1920 by 1080 takes at least 8294400 bytes.
    if (!image || screen->root_depth != 24
        || xcb_get_image_data_length(image.get()) < width * height * 4)
        fail("cannot read the screen");
    const auto *pixels = reinterpret_cast<const uint32_t *>(xcb_get_image_data(image.get()));
    std::vector<uint32_t> rgb(pixels, pixels + std::size_t(width) * std::size_t(height));
    // Depth 24 leaves the top byte unused, so it is cleared: 0xFF1A2B3C becomes 0x1A2B3C.
    for (uint32_t &pixel : rgb)
        pixel &= 0xFFFFFF;
    return rgb;
}

void XServer::key(const uint32_t keysym, const bool press)
{
    const auto code = m_keycodes.find(keysym);
    if (code == m_keycodes.end())
        fail("a key the cases type is not on the keyboard");
    fake(press ? XCB_KEY_PRESS : XCB_KEY_RELEASE, code->second, 0, 0);
}

void XServer::fake(const uint8_t type, const uint8_t detail, const int x, const int y)
{
    // XTEST reads the time as a delay, and XCB_CURRENT_TIME is 0, so the event happens at once.
    xcb_test_fake_input(m_connection.get(), type, detail, XCB_CURRENT_TIME, m_root,
                        static_cast<int16_t>(x), static_cast<int16_t>(y), 0);
    xcb_flush(m_connection.get());
}

void XServer::readKeyboardMapping()
{
    xcb_connection_t *connection = m_connection.get();
    const xcb_setup_t *setup = xcb_get_setup(connection);
    // Both ends count: keycodes 8 to 255 give 248.
    const uint8_t count = setup->max_keycode - setup->min_keycode + 1;
    const XcbReply<xcb_get_keyboard_mapping_reply_t> mapping(xcb_get_keyboard_mapping_reply(
        connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, count), nullptr));
    if (!mapping)
        fail("no keyboard mapping");
    const xcb_keysym_t *keysyms = xcb_get_keyboard_mapping_keysyms(mapping.get());
    for (int index = 0; index < count; ++index) {
        // Each keycode owns a row of keysyms, and only its first, unshifted one is taken: with 7 a
        // row, index 3 reads entry 21.
        const xcb_keysym_t keysym = keysyms[index * mapping->keysyms_per_keycode];
        // Zero marks an empty slot; when several keys share a keysym, the lowest keycode wins.
        if (keysym != 0 && !m_keycodes.contains(keysym))
            m_keycodes[keysym] = static_cast<uint8_t>(setup->min_keycode + index);
    }
}
