#pragma once

struct wl_display;
struct wl_seat;

// What the ui's own Wayland code shares: the connection and seat Qt opened. Null off Wayland.
wl_display *qtWaylandDisplay();
wl_seat *qtWaylandSeat();

// Whether the compositor draws the windows' frames when asked to (the xdg-decoration protocol),
// as KDE's KWin does; GNOME's mutter and Weston leave the frame to the program. False off Wayland.
bool compositorDrawsFrames();
