// SPDX-FileCopyrightText: 2026 The Pavonne developers
// SPDX-License-Identifier: MIT

#pragma once

#include <string>

#include "subject.h"

class XServer;

// What the cases do to a window while setting it up, whichever display it is on: on X11 the
// probe's own X client, on Wayland the same X input sent to the X server the compositor is nested
// in.
class Hands {
public:
    explicit Hands(XServer &server) : m_server(server) { }
    virtual ~Hands() = default;

    // A click at a point of the window, then every program settled.
    void click(Subject &subject, Point point);
    virtual void type(Subject &subject, const std::string &text) = 0;
    // Ctrl+A to the window that has the keyboard, then every program settled.
    void selectAll();
    // The pointer's button down at a point of the window, and up again.
    void press(Subject &subject, Point point);
    void release();

protected:
    // Waits until no program repaints any more.
    virtual void settleAll() = 0;

    XServer &m_server;
};
