// SPDX-FileCopyrightText: 2026 The Pavonne developers
// SPDX-License-Identifier: MIT

#pragma once

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>

#include <xcb/xcb.h>

// A window id as a tool's command line gives it, in decimal or 0x hexadecimal; none for anything
// else.
inline std::optional<xcb_window_t> windowIdArgument(const char *argument)
{
    char *end = nullptr;
    const unsigned long id = std::strtoul(argument, &end, 0);
    if (*argument == '\0' || *end != '\0' || id == 0
        || id > std::numeric_limits<std::uint32_t>::max())
        return std::nullopt;
    return static_cast<xcb_window_t>(id);
}
