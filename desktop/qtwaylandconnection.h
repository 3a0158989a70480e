// SPDX-FileCopyrightText: 2026 The Pavonne developers
// SPDX-License-Identifier: MIT

#pragma once

#include <cstdint>
#include <optional>

struct wl_display;

// Qt's own connection to the Wayland compositor; null off Wayland.
wl_display *qtWaylandDisplay();

// Whether the compositor offers a global of this interface, e.g. "wl_seat". The globals are
// listed at the first question, on a queue of their own, and kept.
bool compositorOffers(const char *interface);

// A mark of the latest input event Qt was given on Wayland: it changes with every key press,
// button press or touch that comes. Qt names the serial of the latest input event in each claim
// of the clipboard, so a claim made while this mark stands as it stood at the last claim names no
// newer serial than that one did. None off Wayland or without a seat.
std::optional<std::uint32_t> qtWaylandInputMark();
