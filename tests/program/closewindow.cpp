// SPDX-FileCopyrightText: 2026 The Pavonne developers
// SPDX-License-Identifier: MIT

// closewindow WINDOW: asks a top-level X window to close, the way a window manager does when the
// user clicks its close box: a WM_PROTOCOLS client message carrying WM_DELETE_WINDOW. Under Xvfb
// no window manager runs, so the tests send it with this.
//
// Exits 0 once the message is on the server; 1 if the window does not take WM_DELETE_WINDOW
// (a window manager would then kill the client instead); 2 on bad use or no display.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include <xcb/xcb.h>

#include "windowidargument.h"
#include "xcbcore.h"

namespace {

// The window's WM_PROTOCOLS; no reply when there is no such window.
XcbReply<xcb_get_property_reply_t>
windowProtocols(xcb_connection_t *connection, const xcb_window_t window, const xcb_atom_t protocols)
{
    return XcbReply<xcb_get_property_reply_t>(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, protocols, XCB_ATOM_ATOM, 0, 64),
        nullptr));
}

bool hasAtom(const xcb_get_property_reply_t &property, const xcb_atom_t wanted)
{
    if (property.format != 32)
        return false;
    const std::span atoms(static_cast<const xcb_atom_t *>(xcb_get_property_value(&property)),
                          static_cast<std::size_t>(xcb_get_property_value_length(&property))
                              / sizeof(xcb_atom_t));
    for (const xcb_atom_t atom : atoms)
        if (atom == wanted)
            return true;
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: closewindow WINDOW-ID\n");
        return 2;
    }
    const std::optional<xcb_window_t> id = windowIdArgument(argv[1]);
    if (!id) {
        std::fprintf(stderr, "closewindow: not a window id: %s\n", argv[1]);
        return 2;
    }
    const xcb_window_t window = *id;

    const XcbConnection connection(xcb_connect(nullptr, nullptr));
    if (xcb_connection_has_error(connection.get())) {
        std::fprintf(stderr, "closewindow: cannot open the display\n");
        return 2;
    }

    const xcb_atom_t protocols = internedAtom(connection.get(), "WM_PROTOCOLS");
    const xcb_atom_t deleteWindow = internedAtom(connection.get(), "WM_DELETE_WINDOW");
    const XcbReply<xcb_get_property_reply_t> property =
        windowProtocols(connection.get(), window, protocols);
    if (!property) {
        std::fprintf(stderr, "closewindow: no window 0x%x\n", window);
        return 2;
    }
    if (!hasAtom(*property, deleteWindow)) {
        std::fprintf(stderr, "closewindow: window 0x%x does not take WM_DELETE_WINDOW\n", window);
        return 1;
    }

    xcb_client_message_event_t message;
    std::memset(&message, 0, sizeof message);
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = protocols;
    message.data.data32[0] = deleteWindow;
    message.data.data32[1] = XCB_CURRENT_TIME;
    const xcb_void_cookie_t sent =
        xcb_send_event_checked(connection.get(), 0, window, XCB_EVENT_MASK_NO_EVENT,
                               reinterpret_cast<const char *>(&message));
    // Checked, so that the message is known to have reached the server before this exits.
    if (const XcbReply<xcb_generic_error_t> error(xcb_request_check(connection.get(), sent));
        error) {
        std::fprintf(stderr, "closewindow: sending failed with X error %d\n", error->error_code);
        return 2;
    }
    return 0;
}
