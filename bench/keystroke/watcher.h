// SPDX-FileCopyrightText: 2026 The Pavonne developers
// SPDX-License-Identifier: MIT

#pragma once

#include <utility>
#include <vector>

#include <xcb/xcb.h>

#include "subject.h"

class XServer;

struct Damage {
    Clock::time_point when;
    Rect rect;
};

// Reads what the server has sent: top-level windows coming and going, and damage to the windows
// watched. Damage is stamped as it arrives.
class Watcher {
public:
    Watcher(XServer &server, std::vector<Subject> &subjects);

    // Waits for up to the timeout; returns at the first event, or at once when some are queued.
    void read(int timeoutMs);

    std::vector<Damage> take(xcb_window_t window);
    bool anyDamage() const { return !m_damage.empty(); }
    void dropDamage() { m_damage.clear(); }

private:
    bool drain();
    void handle(const xcb_generic_event_t *event, Clock::time_point now);

    XServer &m_server;
    std::vector<Subject> &m_subjects;
    std::vector<std::pair<xcb_window_t, Damage>> m_damage;
};
