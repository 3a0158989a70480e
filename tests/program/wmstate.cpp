// SPDX-FileCopyrightText: 2026 The Pavonne developers
// SPDX-License-Identifier: MIT

// wmstate WINDOW fullscreen|maximise: asks the window manager to make a top-level X window full
// screen or maximised, the way a pager, a tiling shortcut or a window menu does: a
// _NET_WM_STATE client message to the root window, which only a window manager acts on.
//
// Exits 0 once the message is on the server; 2 on bad use or no display.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>

#include <xcb/xcb.h>

#include "windowidargument.h"
#include "xcbcore.h"

namespace {

constexpr std::uint32_t stateAdd = 1;
constexpr std::uint32_t sourceApplication = 1;

} // namespace

int main(int argc, char *argv[])
{
    const std::string_view state = argc == 3 ? argv[2] : "";
    if (state != "fullscreen" && state != "maximise") {
        std::fprintf(stderr, "usage: wmstate WINDOW-ID fullscreen|maximise\n");
        return 2;
    }
    const std::optional<xcb_window_t> id = windowIdArgument(argv[1]);
    if (!id) {
        std::fprintf(stderr, "wmstate: not a window id: %s\n", argv[1]);
        return 2;
    }

    const XcbConnection connection(xcb_connect(nullptr, nullptr));
    if (xcb_connection_has_error(connection.get())) {
        std::fprintf(stderr, "wmstate: cannot open the display\n");
        return 2;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection.get())).data->root;

    xcb_client_message_event_t message;
    std::memset(&message, 0, sizeof message);
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = *id;
    message.type = internedAtom(connection.get(), "_NET_WM_STATE");
    message.data.data32[0] = stateAdd;
    if (state == "fullscreen") {
        message.data.data32[1] = internedAtom(connection.get(), "_NET_WM_STATE_FULLSCREEN");
    } else {
        message.data.data32[1] = internedAtom(connection.get(), "_NET_WM_STATE_MAXIMIZED_HORZ");
        message.data.data32[2] = internedAtom(connection.get(), "_NET_WM_STATE_MAXIMIZED_VERT");
    }
    message.data.data32[3] = sourceApplication;
    const xcb_void_cookie_t sent = xcb_send_event_checked(connection.get(), 0, root,
                                                          XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT
                                                              | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                                                          reinterpret_cast<const char *>(&message));
    if (const XcbReply<xcb_generic_error_t> error(xcb_request_check(connection.get(), sent));
        error) {
        std::fprintf(stderr, "wmstate: sending failed with X error %d\n", error->error_code);
        return 2;
    }
    return 0;
}
