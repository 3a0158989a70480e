// SPDX-FileCopyrightText: 2026 The Pavonne developers
// SPDX-License-Identifier: MIT

#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commandline.h"
#include "hands.h"
#include "subject.h"
#include "watcher.h"

class XServer;

struct Options {
    int keys = 400; // per case and program
    int block = 20; // keys a program gets in one turn; even, so each turn ends where it began
    int quietMs = 12; // no damage for this long ends a key
    int timeoutMs = 30000;
    std::string program;
    std::string floor;
    std::string sameWork;
    std::string keyLog;
    std::vector<std::string> cases;
    // How the report words the method, where it is not the X11 probe's.
    std::string keyEnds; // "a key ends after 12 ms without damage and a round trip"
    std::string latencyIs; // "from the press (or the pointer's step) to the last damage"
};

// Both probes' options above, each with its value; the programs are the command line's words.
void addOptions(CommandLine &line, Options &options);
// Once read: a turn is an even number of keys, so that each ends where it began.
void settleOptions(Options &options);

// One key (or one step of a drag) as the window took it.
struct KeyResult {
    std::string row;
    Clock::time_point start;
    std::optional<double> latencyMs;
    std::vector<Damage> damage; // for the press, or the drag step
    std::vector<Damage> releaseDamage;
};

// What a case does at each step, and under which row of the table the step is counted.
struct Step {
    std::string row;
    uint32_t keysym = 0; // 0: a drag step instead
    std::function<Point(const Subject &)> dragTo = {};
};

struct Case {
    const char *name;
    // Brings the window to where the case starts, once.
    std::function<void(Subject &)> setUp;
    // Around each turn of a program: a drag holds the button down for the turn.
    std::function<void(Subject &)> beginTurn;
    std::function<void(Subject &)> endTurn;
    std::vector<Step> steps; // taken in turn, over and over
};

// Starts the programs, waits for their windows to settle, and takes every program's keys of a
// case in turns, each key timed to the last damage it brings.
class Bench : public Hands {
public:
    Bench(const Options &options, XServer &server, std::vector<Subject> &subjects);

    void start();
    void stop();
    // Every program's keys of the case, the programs taking turns block by block.
    void run(const Case &mixerCase, const Case &floorCase, std::vector<KeyResult> &results);

    // For the cases' set-up.
    void type(Subject &subject, const std::string &text) override;

private:
    static const Case &caseOf(const Subject &subject, const Case &mixerCase, const Case &floorCase);
    void focus(Subject &subject);
    // Lets every window finish what it draws, and forgets that damage.
    void settleAll() override;
    // Damage to the window until none has come for quietMs (or, when none comes at all, for
    // firstMs), and a round trip has brought no more.
    std::vector<Damage> collect(xcb_window_t window, int quietMs, int firstMs);
    bool absorb(xcb_window_t window, std::vector<Damage> &damage,
                std::optional<Clock::time_point> &last);
    KeyResult take(Subject &subject, const Step &step);

    const Options &m_options;
    std::vector<Subject> &m_subjects;
    Watcher m_watcher;
};
