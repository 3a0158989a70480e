// SPDX-FileCopyrightText: 2026 The Pavonne developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QtGlobal>

// The program paints every window with the CPU into shared memory. On Wayland, Qt 6.4 loads its
// GPU buffer integration at the first window all the same, only to ask whether it could draw
// window decorations, and does so before it looks at the window's flags: Mesa's EGL and GBM
// drivers and libLLVM, some 50 MB and half the start, for windows that never take Qt's
// decorations (the compositor or the program draws their frames). Telling Qt there are no such
// decorations keeps that stack out. Whoever set Qt's own variables for it keeps them. Call before
// the QGuiApplication; nothing changes off Wayland. Seen with Qt 6.4.2, shown by the test
// pavonne_wayland_gpu_drivers_*. Qt 6.8.2 (Debian 13: mutter 48, KWin 6.3, Weston 14) and 6.11.2
// (testing: mutter 50, KWin 6.7, Weston 16) load no such stack for these windows, and are left
// as they start.
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
void keepWaylandWindowsInSharedMemory();
#else
inline void keepWaylandWindowsInSharedMemory() { }
#endif
