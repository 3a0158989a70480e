// SPDX-FileCopyrightText: 2026 The Pavonne developers
// SPDX-License-Identifier: MIT

#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <xcb/xcb.h>

#include "xcbcore.h"

// What the probes read of a top-level window on plain xcb: the process that owns it and whether
// it is a normal window, from the properties Qt sets on each of its windows.
class WindowProperties {
public:
    explicit WindowProperties(xcb_connection_t *connection)
        : m_connection(connection), m_pidAtom(atom("_NET_WM_PID")),
          m_typeAtom(atom("_NET_WM_WINDOW_TYPE")), m_normalAtom(atom("_NET_WM_WINDOW_TYPE_NORMAL"))
    {
    }

    std::optional<uint32_t> pid(const xcb_window_t window) const
    {
        const auto values = property(window, m_pidAtom, XCB_ATOM_CARDINAL);
        if (values.empty())
            return std::nullopt;
        return values.front();
    }

    // The preferred type comes first; Qt lists "normal" after a special type as a fallback.
    bool isNormal(const xcb_window_t window) const
    {
        const auto types = property(window, m_typeAtom, XCB_ATOM_ATOM);
        return !types.empty() && types.front() == m_normalAtom;
    }

private:
    xcb_atom_t atom(const char *name) const { return internedAtom(m_connection, name); }

    std::vector<uint32_t> property(const xcb_window_t window, const xcb_atom_t name,
                                   const xcb_atom_t type) const
    {
        std::vector<uint32_t> values;
        const XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, name, type, 0, 64), nullptr));
        if (reply && reply->format == 32) {
            const auto *data = static_cast<const uint32_t *>(xcb_get_property_value(reply.get()));
            values.assign(data, data + xcb_get_property_value_length(reply.get()) / 4);
        }
        return values;
    }

    xcb_connection_t *m_connection;
    xcb_atom_t m_pidAtom;
    xcb_atom_t m_typeAtom;
    xcb_atom_t m_normalAtom;
};
