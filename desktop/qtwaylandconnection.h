#pragma once

struct wl_display;

// Qt's own connection to the Wayland compositor; null off Wayland.
wl_display *qtWaylandDisplay();

// Whether the compositor offers a global of this interface, e.g. "wl_seat". The globals are
// listed at the first question, on a queue of their own, and kept.
bool compositorOffers(const char *interface);
