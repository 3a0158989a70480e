// SPDX-FileCopyrightText: 2026 The Pavonne developers
// SPDX-License-Identifier: MIT

#pragma once

// Whether the compositor draws the windows' frames when asked to (the xdg-decoration protocol),
// as KDE's KWin does; GNOME's mutter and Weston leave the frame to the program. False off Wayland.
bool compositorDrawsFrames();
