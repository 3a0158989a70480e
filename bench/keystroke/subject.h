// SPDX-FileCopyrightText: 2026 The Pavonne developers
// SPDX-License-Identifier: MIT

#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <sys/types.h>
#include <xcb/xcb.h>

// What the probe's jobs share: the clock, rectangles, and the programs under test.

using Clock = std::chrono::steady_clock;

inline double millisecondsBetween(const Clock::time_point from, const Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

struct Point {
    int x, y;
};

struct Rect {
    int x, y, width, height;

    Point centre() const { return {x + width / 2, y + height / 2}; }
    bool intersects(const Rect &other) const
    {
        return x < other.x + other.width && other.x < x + width && y < other.y + other.height
            && other.y < y + height;
    }
};

// A control of a window as the survey found it, in the window's own pixels.
struct Control {
    std::string name;
    Rect rect;
};

// How the survey finds a control among the children of the window's client area: by its role and
// accessible name, or, in a floor that leaves its controls unnamed, as the nth unnamed one of the
// role.
struct ControlQuery {
    const char *name;
    const char *role; // as AT-SPI names it: "text", "scroll bar", "label", "filler"
    const char *accessibleName;
    int nth;
};

// A program under test: its process, its main window and where its controls are.
struct Subject {
    Subject(const char *name, std::string command, const std::vector<ControlQuery> &query,
            const bool bareFloor)
        : name(name), command(std::move(command)), query(query), bareFloor(bareFloor)
    {
    }

    const char *name;
    std::string command;
    const std::vector<ControlQuery> &query;
    bool bareFloor; // takes the floor's case instead of the mixer's
    pid_t pid = 0;
    xcb_window_t window = XCB_WINDOW_NONE;
    Rect geometry {};
    bool mapped = false;
    std::vector<xcb_window_t> others; // mapped windows of the program besides the main one
    std::optional<Clock::time_point> settledFrom;
    // From the survey, in the window's pixels: the client area under the menu bar, the controls.
    Rect client {};
    std::vector<Control> controls;

    const Rect &control(const std::string &controlName) const;
    // A point of the window on the screen.
    Point onScreen(const Point point) const { return {geometry.x + point.x, geometry.y + point.y}; }
};
