// SPDX-FileCopyrightText: 2026 The Pavonne developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QtGlobal>

// Qt 6.8's Wayland text input warns on the standard error each time the compositor takes the text
// input away from a surface that has gone ("qt.qpa.wayland.textinput: ... Got leave event for
// surface 0x0"), which mutter 48 does at every start, as the splash closes. A user who has not
// asked for Qt's logging is not shown it; one who has rules of their own (QT_LOGGING_RULES,
// QT_LOGGING_CONF or a qtlogging.ini) gets what they asked for. Call before the QGuiApplication.
// Seen with Qt 6.8.2 under mutter 48 (Debian 13); Qt 6.4.2 under mutter 43 prints nothing. Shown
// by pavonne_wayland_gpu_drivers_mutter.
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
void quietQtTextInputWarnings();
#else
inline void quietQtTextInputWarnings() { }
#endif
