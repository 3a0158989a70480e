// SPDX-FileCopyrightText: 2026 The Pavonne developers
// SPDX-License-Identifier: MIT

// Times a keystroke in a program's window natively on Wayland, beside the same two floors as the
// X11 probe (bench/keystroke/main.cpp), all three clients of one compositor nested in an X server
// (tests/support/on-wayland.sh). The keys go to that X server through XTEST and reach the
// focused window through the compositor. Each program runs with its protocol log on
// (WAYLAND_DEBUG=client), which the probe reads as it comes: a key is timed from the
// wl_keyboard.key the program was handed to the last wl_surface.commit of its window before its
// commits go quiet, and its damage is what those commits declared (wl_surface.damage_buffer).
// What the compositor then does with the frame is not seen.
//
// Where the controls are comes from the same survey over AT-SPI as on X11, relative to the window;
// where each window is on the screen from a picture of the X server taken before and after it
// appears.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "cases.h"
#include "report.h"
#include "survey.h"
#include "waylanddriver.h"
#include "xserver.h"

namespace {

[[noreturn]] void usage()
{
    std::fprintf(stderr,
                 "usage: pavonne_keystroke_wayland_probe [-n KEYS] [--block KEYS] [--quiet MS] "
                 "[--timeout MS] [--log FILE] [--log-cost KEYS] [--case NAME]... PROGRAM FLOOR "
                 "SAME_WORK_FLOOR\n"
                 "Each program is a shell command; cases: decimal hex error scroll\n"
                 "Runs as a client of WAYLAND_DISPLAY; input goes to PAVONNE_INPUT_DISPLAY.\n");
    std::exit(2);
}

} // namespace

int main(int argc, char *argv[])
{
    Options options;
    int logCostKeys = 200;
    CommandLine line;
    addOptions(line, options);
    line.number("--log-cost", logCostKeys);
    if (!line.read(argc, argv) || !line.command().empty())
        usage();
    settleOptions(options);
    const std::vector<std::string> &positional = line.words();
    const char *inputDisplay = std::getenv("PAVONNE_INPUT_DISPLAY");
    if (positional.size() != 3 || !inputDisplay || !std::getenv("WAYLAND_DISPLAY"))
        usage();
    options.keyEnds = "a key ends after " + std::to_string(options.quietMs)
        + " ms without a commit of its window";
    options.latencyIs = "from the wl_keyboard.key the program was handed to the last "
                        "wl_surface.commit it made for it, both stamped by the program's protocol "
                        "log (damage: what those commits declared)";

    // The probe's X connection, and the accessibility bus the survey starts, use the X server the
    // compositor is nested in; the programs are Wayland clients only.
    setenv("DISPLAY", inputDisplay, 1);
    XServer server;
    const std::string waylandOnly = "env -u DISPLAY ";
    // The order they start in: the program last, so that no window of it changes while the
    // others are being found on the screen.
    std::vector<Subject> subjects {
        {"bare floor", waylandOnly + positional[1], floorQuery, true},
        {"same-work floor", waylandOnly + positional[2], mixerQuery, false},
        {"pavonne", waylandOnly + positional[0], mixerQuery, false},
    };
    survey(server, subjects, options.timeoutMs);
    reportLayout(subjects[2], subjects[1]);
    for (Subject &subject : subjects)
        subject.command =
            waylandOnly + "WAYLAND_DEBUG=client " + subject.command.substr(waylandOnly.size());
    WaylandBench bench(options, server, subjects);
    bench.start();

    const CaseTable cases = caseTable(bench);
    std::vector<KeyResult> results;
    std::vector<std::string> rowOrder;
    for (const Case &mixerCase : cases.mixer) {
        // A drag is pointer motion, not a key: the X11 probe times it.
        if (std::string_view(mixerCase.name) == "drag"
            || (!options.cases.empty()
                && std::find(options.cases.begin(), options.cases.end(), mixerCase.name)
                    == options.cases.end()))
            continue;
        for (const Step &step : mixerCase.steps)
            if (std::find(rowOrder.begin(), rowOrder.end(), step.row) == rowOrder.end())
                rowOrder.push_back(step.row);
        bench.run(mixerCase, cases.floor, results);
    }
    std::vector<std::pair<const char *, std::pair<double, double>>> costs;
    if (logCostKeys > 0)
        for (Subject &subject : subjects)
            if (!subject.bareFloor)
                costs.emplace_back(subject.name,
                                   bench.logCost(subject, cases.mixer.front(), logCostKeys));
    bench.stop();

    report(options, subjects, results, cases.floor.steps.front().row, rowOrder);
    if (!costs.empty())
        std::printf(
            "\nWhat the protocol log costs: CPU time a key of the red field's case, %d keys "
            "at a steady pace,\nin the program as timed above and in a copy started without "
            "its log\n",
            logCostKeys);
    for (const auto &[name, cost] : costs)
        std::printf("    %-16s %7.0f us with the log, %7.0f us without: %+.0f %%\n", name,
                    cost.first, cost.second, 100.0 * (cost.first / cost.second - 1.0));
    return 0;
}
