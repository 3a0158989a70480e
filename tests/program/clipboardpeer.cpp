// SPDX-FileCopyrightText: 2026 The Pavonne developers
// SPDX-License-Identifier: MIT

// clipboardpeer: another X client on the clipboard, behaving as the tests need.
//   clipboardpeer stuck                 takes CLIPBOARD and never answers a request
//   clipboardpeer dying TEXT SIZE CHUNK N
//                                       takes CLIPBOARD, offers TEXT padded with z to SIZE bytes
//                                       as UTF8_STRING, always as an incremental transfer of
//                                       CHUNK-byte pieces, and dies without a word once N bytes
//                                       are sent (0: right after announcing the transfer)
//   clipboardpeer manager               a clipboard manager: takes CLIPBOARD_MANAGER, and when a
//                                       leaving owner asks it to SAVE_TARGETS, reads the owner's
//                                       UTF8_STRING, takes CLIPBOARD and serves that text on
//   clipboardpeer odd WAY TEXT          takes CLIPBOARD and answers for TEXT in one odd but
//                                       possible way (see the ways below)
//   clipboardpeer jealous DELAY TEXT    takes CLIPBOARD, serves TEXT, and takes CLIPBOARD back
//                                       DELAY ms after losing it, without reading what it lost
//   clipboardpeer slow DELAY TEXT       takes CLIPBOARD and serves TEXT, each request DELAY ms
//                                       after it came, as a busy program does
// Prints "ready" once it holds its selection, and "saved TEXT" when the manager saves a text.
// Exits 2 on bad use or no display.
//
// The odd ways:
//   targets-twice         answers TARGETS twice over
//   early-notice          answers a text request first with a notice that names TARGETS, and
//                         with the text a moment later
//   refuses-utf8          lists UTF8_STRING, text/plain;charset=utf-8 and STRING, refuses the first
//   string-only           lists UTF8_STRING and STRING, refuses UTF8_STRING, gives TEXT as Latin-1
//   list-typed-targets    gives its list the type TARGETS instead of ATOM
//   long-list             lists 2000 other forms before UTF8_STRING
//   list-in-bytes         gives its list as 8-bit data, which names no form
//   delivers-nothing      lists UTF8_STRING and STRING and refuses both
//   missing-property      names the property of its answer without writing it
//   endless               sends UTF8_STRING incrementally and never ends; prints "dropped N" with
//                         the bytes sent once the requestor window is gone
//   trickles              sends UTF8_STRING incrementally two bytes at a time and never sends the
//                         empty piece that would end the transfer; prints "dropped N" likewise

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>
#include <xcb/xcb.h>

#include "xcbcore.h"

namespace {

xcb_connection_t *connection = nullptr;
xcb_window_t window = XCB_NONE;

xcb_atom_t atom(const std::string_view name)
{
    return internedAtom(connection, name);
}

[[noreturn]] void usage()
{
    std::fprintf(stderr,
                 "usage: clipboardpeer stuck | dying TEXT SIZE CHUNK N | manager"
                 " | odd WAY TEXT | jealous DELAY TEXT | slow DELAY TEXT\n");
    std::exit(2);
}

// A property change on the window gives the server's time, which a selection claim needs.
xcb_timestamp_t serverTime()
{
    const xcb_atom_t property = atom("CLIPBOARDPEER_TIME");
    xcb_change_property(connection, XCB_PROP_MODE_APPEND, window, property, XCB_ATOM_STRING, 8, 0,
                        nullptr);
    xcb_flush(connection);
    while (const XcbReply<xcb_generic_event_t> event {xcb_wait_for_event(connection)}) {
        if ((event->response_type & 0x7F) == XCB_PROPERTY_NOTIFY)
            return reinterpret_cast<const xcb_property_notify_event_t *>(event.get())->time;
    }
    std::exit(2);
}

void take(const xcb_atom_t selection)
{
    xcb_set_selection_owner(connection, window, selection, serverTime());
    const XcbReply<xcb_get_selection_owner_reply_t> owner(xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, selection), nullptr));
    if (!owner || owner->owner != window) {
        std::fprintf(stderr, "clipboardpeer: could not take the selection\n");
        std::exit(2);
    }
}

void notify(const xcb_selection_request_event_t &request, const xcb_atom_t property)
{
    xcb_selection_notify_event_t notify;
    std::memset(&notify, 0, sizeof notify);
    notify.response_type = XCB_SELECTION_NOTIFY;
    notify.time = request.time;
    notify.requestor = request.requestor;
    notify.selection = request.selection;
    notify.target = request.target;
    notify.property = property;
    xcb_send_event(connection, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char *>(&notify));
    xcb_flush(connection);
}

// Answers TARGETS and UTF8_STRING with the text in one piece, and refuses anything else.
void serve(const xcb_selection_request_event_t &request, const std::string &text)
{
    const xcb_atom_t targets = atom("TARGETS");
    const xcb_atom_t utf8 = atom("UTF8_STRING");
    const xcb_atom_t property = request.property == XCB_NONE ? request.target : request.property;
    if (request.target == targets) {
        const xcb_atom_t offered[] = {targets, utf8};
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request.requestor, property,
                            XCB_ATOM_ATOM, 32, 2, offered);
        notify(request, property);
    } else if (request.target == utf8) {
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request.requestor, property, utf8, 8,
                            static_cast<std::uint32_t>(text.size()), text.data());
        notify(request, property);
    } else {
        notify(request, XCB_NONE);
    }
}

void say(const char *line)
{
    std::puts(line);
    std::fflush(stdout);
}

void writeProperty(const xcb_selection_request_event_t &request, const xcb_atom_t type,
                   const std::uint8_t format, const std::size_t items, const void *data)
{
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request.requestor, request.property,
                        type, format, static_cast<std::uint32_t>(items), data);
}

void sleepMs(const unsigned long ms)
{
    usleep(static_cast<useconds_t>(ms * 1000));
}

void odd(const std::string_view way, const std::string &text)
{
    const xcb_atom_t targets = atom("TARGETS");
    const xcb_atom_t utf8 = atom("UTF8_STRING");
    const xcb_atom_t plainUtf8 = atom("text/plain;charset=utf-8");
    const xcb_atom_t incr = atom("INCR");
    take(atom("CLIPBOARD"));
    say("ready");

    std::vector<xcb_atom_t> offered {targets, utf8};
    if (way == "refuses-utf8")
        offered = {targets, utf8, plainUtf8, XCB_ATOM_STRING};
    else if (way == "string-only" || way == "delivers-nothing")
        offered = {targets, utf8, XCB_ATOM_STRING};
    else if (way == "long-list")
        offered.insert(offered.begin() + 1, 2000, XCB_ATOM_INTEGER);
    const std::string latin1(1, '\xd7');

    xcb_window_t requestor = XCB_NONE;
    xcb_atom_t property = XCB_NONE;
    std::size_t sent = 0;
    while (const XcbReply<xcb_generic_event_t> event {xcb_wait_for_event(connection)}) {
        const std::uint8_t type = event->response_type & 0x7F;
        if (type == XCB_DESTROY_NOTIFY) {
            if (reinterpret_cast<const xcb_destroy_notify_event_t *>(event.get())->window
                == requestor) {
                std::printf("dropped %zu\n", sent);
                std::fflush(stdout);
                return;
            }
            continue;
        }
        if (type == XCB_PROPERTY_NOTIFY) {
            const auto &change =
                *reinterpret_cast<const xcb_property_notify_event_t *>(event.get());
            if (change.window != requestor || change.atom != property
                || change.state != XCB_PROPERTY_DELETE)
                continue;
            // The endless transfer: the text, then z for ever; the trickle: the text, then nothing.
            std::string piece(65536, 'z');
            if (way == "trickles")
                piece = text.substr(std::min(sent, text.size()), 2);
            else if (sent == 0)
                piece.replace(0, text.size(), text);
            if (piece.empty())
                continue;
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE, requestor, property, utf8, 8,
                                static_cast<std::uint32_t>(piece.size()), piece.data());
            xcb_flush(connection);
            sent += piece.size();
            continue;
        }
        if (type != XCB_SELECTION_REQUEST)
            continue;
        const auto &request = *reinterpret_cast<const xcb_selection_request_event_t *>(event.get());
        if (request.target == targets) {
            if (way == "list-in-bytes") {
                writeProperty(request, XCB_ATOM_STRING, 8, 7, "TARGETS");
            } else {
                writeProperty(request,
                              way == "list-typed-targets" ? targets : xcb_atom_t {XCB_ATOM_ATOM},
                              32, offered.size(), offered.data());
            }
            notify(request, request.property);
            if (way == "targets-twice")
                notify(request, request.property);
            continue;
        }
        const bool refused =
            (request.target == utf8
             && (way == "refuses-utf8" || way == "string-only" || way == "delivers-nothing"))
            || (request.target == XCB_ATOM_STRING && way == "delivers-nothing")
            || std::ranges::find(offered, request.target) == offered.end();
        if (refused) {
            notify(request, XCB_NONE);
            continue;
        }
        if (way == "missing-property") {
            notify(request, request.property);
            continue;
        }
        if (way == "early-notice") {
            xcb_selection_request_event_t early = request;
            early.target = targets;
            notify(early, request.property);
            sleepMs(50);
        }
        if (way == "endless" || way == "trickles") {
            requestor = request.requestor;
            property = request.property;
            const std::uint32_t events =
                XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
            xcb_change_window_attributes(connection, requestor, XCB_CW_EVENT_MASK, &events);
            const std::uint32_t size = 1U << 30;
            writeProperty(request, incr, 32, 1, &size);
            notify(request, request.property);
            continue;
        }
        const std::string &given = request.target == XCB_ATOM_STRING ? latin1 + text : text;
        writeProperty(request, request.target, 8, given.size(), given.data());
        notify(request, request.property);
    }
}

void jealous(const unsigned long delayMs, const std::string &text)
{
    const xcb_atom_t clipboard = atom("CLIPBOARD");
    take(clipboard);
    say("ready");
    while (const XcbReply<xcb_generic_event_t> event {xcb_wait_for_event(connection)}) {
        const std::uint8_t type = event->response_type & 0x7F;
        if (type == XCB_SELECTION_CLEAR) {
            sleepMs(delayMs);
            take(clipboard);
        } else if (type == XCB_SELECTION_REQUEST) {
            serve(*reinterpret_cast<const xcb_selection_request_event_t *>(event.get()), text);
        }
    }
}

void slow(const unsigned long delayMs, const std::string &text)
{
    take(atom("CLIPBOARD"));
    say("ready");
    while (const XcbReply<xcb_generic_event_t> event {xcb_wait_for_event(connection)}) {
        if ((event->response_type & 0x7F) != XCB_SELECTION_REQUEST)
            continue;
        sleepMs(delayMs);
        serve(*reinterpret_cast<const xcb_selection_request_event_t *>(event.get()), text);
    }
}

void stuck()
{
    take(atom("CLIPBOARD"));
    std::puts("ready");
    std::fflush(stdout);
    while (const XcbReply<xcb_generic_event_t> event {xcb_wait_for_event(connection)}) { }
}

void dying(const std::string &text, const std::size_t chunk, const std::size_t dieAfter)
{
    const xcb_atom_t incr = atom("INCR");
    const xcb_atom_t utf8 = atom("UTF8_STRING");
    take(atom("CLIPBOARD"));
    std::puts("ready");
    std::fflush(stdout);

    xcb_window_t requestor = XCB_NONE;
    xcb_atom_t property = XCB_NONE;
    std::size_t sent = 0;
    while (const XcbReply<xcb_generic_event_t> event {xcb_wait_for_event(connection)}) {
        const std::uint8_t type = event->response_type & 0x7F;
        if (type == XCB_SELECTION_REQUEST) {
            const auto &request =
                *reinterpret_cast<const xcb_selection_request_event_t *>(event.get());
            if (request.target != utf8 || requestor != XCB_NONE) {
                serve(request, text);
                continue;
            }
            requestor = request.requestor;
            property = request.property;
            const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
            xcb_change_window_attributes(connection, requestor, XCB_CW_EVENT_MASK, &events);
            const auto size = static_cast<std::uint32_t>(text.size());
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE, requestor, property, incr, 32, 1,
                                &size);
            notify(request, property);
            if (dieAfter == 0)
                _exit(0);
        } else if (type == XCB_PROPERTY_NOTIFY) {
            const auto &change =
                *reinterpret_cast<const xcb_property_notify_event_t *>(event.get());
            if (change.window != requestor || change.atom != property
                || change.state != XCB_PROPERTY_DELETE)
                continue;
            if (sent >= dieAfter)
                _exit(0);
            const std::size_t piece = std::min(chunk, text.size() - std::min(sent, text.size()));
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE, requestor, property, utf8, 8,
                                static_cast<std::uint32_t>(piece), text.data() + sent);
            xcb_flush(connection);
            sent += piece;
        }
    }
}

void manager()
{
    const xcb_atom_t clipboard = atom("CLIPBOARD");
    const xcb_atom_t saveTargets = atom("SAVE_TARGETS");
    const xcb_atom_t utf8 = atom("UTF8_STRING");
    const xcb_atom_t saved = atom("CLIPBOARDPEER_SAVED");
    take(atom("CLIPBOARD_MANAGER"));
    std::puts("ready");
    std::fflush(stdout);

    std::string text;
    bool serving = false;
    xcb_selection_request_event_t saveRequest {};
    while (const XcbReply<xcb_generic_event_t> event {xcb_wait_for_event(connection)}) {
        const std::uint8_t type = event->response_type & 0x7F;
        if (type == XCB_SELECTION_REQUEST) {
            const auto &request =
                *reinterpret_cast<const xcb_selection_request_event_t *>(event.get());
            if (request.selection == clipboard && serving) {
                serve(request, text);
            } else if (request.target == saveTargets) {
                // Read the leaving owner's text before answering it, while it still waits.
                saveRequest = request;
                xcb_convert_selection(connection, window, clipboard, utf8, saved, request.time);
                xcb_flush(connection);
            } else {
                notify(request, XCB_NONE);
            }
        } else if (type == XCB_SELECTION_NOTIFY) {
            const auto &notified =
                *reinterpret_cast<const xcb_selection_notify_event_t *>(event.get());
            if (notified.property == XCB_NONE) {
                notify(saveRequest, XCB_NONE);
                continue;
            }
            const XcbReply<xcb_get_property_reply_t> value(
                xcb_get_property_reply(connection,
                                       xcb_get_property(connection, 1, window, saved,
                                                        XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 16),
                                       nullptr));
            if (!value) {
                notify(saveRequest, XCB_NONE);
                continue;
            }
            text.assign(static_cast<const char *>(xcb_get_property_value(value.get())),
                        static_cast<std::size_t>(xcb_get_property_value_length(value.get())));
            take(clipboard);
            serving = true;
            notify(saveRequest, saveRequest.property);
            std::printf("saved %s\n", text.c_str());
            std::fflush(stdout);
        }
    }
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 2)
        usage();
    connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "clipboardpeer: cannot open the display\n");
        return 2;
    }
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    window = xcb_generate_id(connection);
    const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                      &events);

    const std::string_view mode = argv[1];
    if (mode == "stuck" && argc == 2)
        stuck();
    else if (mode == "dying" && argc == 6) {
        std::string text = argv[2];
        text.resize(std::max(text.size(), std::strtoul(argv[3], nullptr, 10)), 'z');
        dying(text, std::strtoul(argv[4], nullptr, 10), std::strtoul(argv[5], nullptr, 10));
    } else if (mode == "manager" && argc == 2)
        manager();
    else if (mode == "odd" && argc == 4)
        odd(argv[2], argv[3]);
    else if (mode == "jealous" && argc == 4)
        jealous(std::strtoul(argv[2], nullptr, 10), argv[3]);
    else if (mode == "slow" && argc == 4)
        slow(std::strtoul(argv[2], nullptr, 10), argv[3]);
    else
        usage();
    return 0;
}
