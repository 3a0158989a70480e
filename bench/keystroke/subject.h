#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>
#include <xcb/xcb.h>

// What the probe's jobs share: the clock, rectangles, and the programs under test.

using Clock = std::chrono::steady_clock;

inline double millisecondsBetween(const Clock::time_point from, const Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

struct Rect {
    int x, y, width, height;

    bool intersects(const Rect &other) const
    {
        return x < other.x + other.width && other.x < x + width && y < other.y + other.height
            && other.y < y + height;
    }
};

struct Control {
    const char *name;
    Rect rect;
};

// The mixer's controls in the client area under the menu bar, in pixels at 96 dots per inch; the
// same-work floor has them at the same places. "Message:" grows to the left when it turns bold.
extern const std::vector<Control> mixerControls;
// bench/floor: four line edits down the left.
extern const std::vector<Control> floorControls;
constexpr int clientWidth = 459;
constexpr int clientHeight = 156;

// A program under test: its process, its main window and where its controls are on the screen.
struct Subject {
    Subject(const char *name, std::string command, const std::vector<Control> *controls)
        : name(name), command(std::move(command)), controls(controls)
    {
    }

    const char *name;
    std::string command;
    const std::vector<Control> *controls;
    pid_t pid = 0;
    xcb_window_t window = XCB_WINDOW_NONE;
    Rect geometry {};
    bool mapped = false;
    std::vector<xcb_window_t> others; // mapped windows of the program besides the main one
    std::optional<Clock::time_point> settledFrom;

    int clientTop() const { return geometry.height - clientHeight; }
    int clientLeft() const { return geometry.width - clientWidth; }
    // A point of the client area on the screen.
    int screenX(const int x) const { return geometry.x + clientLeft() + x; }
    int screenY(const int y) const { return geometry.y + clientTop() + y; }
};
