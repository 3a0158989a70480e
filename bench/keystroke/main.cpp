// SPDX-FileCopyrightText: 2026 The Pavonne developers
// SPDX-License-Identifier: MIT

// Times a keystroke in a program's window from the X server's side, beside two floors: the bare
// line edit of bench/floor and the same-work floor of bench/samework. It starts the three programs
// on one display, sends them key presses and releases (and, for a drag, pointer motion) through
// XTEST, and watches their windows with the DAMAGE extension. A key is timed from its press to the
// last rectangle the window repaints for it; the key is over once no damage has come for a quiet
// spell and a round trip brings no more. The programs take turns in blocks of keys, so that load
// on the machine falls on all of them alike. Prints each key's figures to a file when asked, and a
// table of every case: latency percentiles, the ratios to both floors and the damage per key,
// with the controls each damaged rectangle falls on.
//
// Where the controls are is read from each window before the keys are timed (survey, over AT-SPI),
// so that a change of the layout moves the clicks and the names of the damage with it.
//
// One job a file: xserver (the X client), process (starting the programs), survey (the controls'
// places), watcher (windows and damage as they come), driver (the turns and the timing of each
// key), cases (what is typed where) and report (the statistics and the tables).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "cases.h"
#include "driver.h"
#include "report.h"
#include "survey.h"
#include "xserver.h"

namespace {

[[noreturn]] void usage()
{
    std::fprintf(stderr,
                 "usage: pavonne_keystroke_probe [-n KEYS] [--block KEYS] [--quiet MS] "
                 "[--timeout MS] [--log FILE] [--case NAME]... PROGRAM FLOOR SAME_WORK_FLOOR\n"
                 "Each program is a shell command; cases: decimal hex error scroll drag\n");
    std::exit(2);
}

} // namespace

int main(int argc, char *argv[])
{
    Options options;
    CommandLine line;
    addOptions(line, options);
    if (!line.read(argc, argv) || line.words().size() != 3 || !line.command().empty())
        usage();
    settleOptions(options);
    const std::vector<std::string> &positional = line.words();

    XServer server;
    std::vector<Subject> subjects {
        {"pavonne", positional[0], mixerQuery, false},
        {"same-work floor", positional[2], mixerQuery, false},
        {"bare floor", positional[1], floorQuery, true},
    };
    survey(server, subjects, options.timeoutMs);
    reportLayout(subjects[0], subjects[1]);
    Bench bench(options, server, subjects);
    bench.start();

    const CaseTable cases = caseTable(bench);
    std::vector<KeyResult> results;
    std::vector<std::string> rowOrder;
    for (const Case &mixerCase : cases.mixer) {
        if (!options.cases.empty()
            && std::find(options.cases.begin(), options.cases.end(), mixerCase.name)
                == options.cases.end())
            continue;
        for (const Step &step : mixerCase.steps)
            if (std::find(rowOrder.begin(), rowOrder.end(), step.row) == rowOrder.end())
                rowOrder.push_back(step.row);
        bench.run(mixerCase, cases.floor, results);
    }
    bench.stop();

    report(options, subjects, results, cases.floor.steps.front().row, rowOrder);
    return 0;
}
