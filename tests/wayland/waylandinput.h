// SPDX-FileCopyrightText: 2026 The Pavonne developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QString>
#include <QStringList>

class QPoint;

class FrmColors;

// Real input for the windows under a compositor nested in an X server
// (tests/support/on-wayland.sh): the X server passes xdotool's keys and clicks on to the focused
// Wayland window.

// The compositor's name: mutter, kwin or weston.
QString compositor();

// Runs xdotool on the X server the compositor is nested in. The event loop goes on meanwhile:
// the compositor may wait on this client.
bool xdotool(const QStringList &arguments);

// The same while this program handles nothing, as a busy program would: what xdotool makes
// waits in the program's queue and comes in one go once it has ended.
bool xdotoolWhileBusy(const QStringList &arguments);

// Keys one after another, e.g. "Left BackSpace".
bool keys(const QString &keys);

bool typeText(const QString &text);

bool click(const QPoint &point);

// Shows the main window and waits until the compositor has given it the keyboard, with the focus
// in txtRed.
bool showWithKeyboard(FrmColors &window);
