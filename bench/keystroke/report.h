// SPDX-FileCopyrightText: 2026 The Pavonne developers
// SPDX-License-Identifier: MIT

#pragma once

#include <string>
#include <vector>

#include "driver.h"

// A word for each control the same-work floor no longer has where the program has it: the floor
// is then no floor for the program's keys.
void reportLayout(const Subject &program, const Subject &sameWork);

// The figures of every key: each key to the log file when one is asked for, and the table of
// every row of the cases, in rowOrder, with the bare floor's row first.
void report(const Options &options, const std::vector<Subject> &subjects,
            const std::vector<KeyResult> &results, const std::string &floorRow,
            const std::vector<std::string> &rowOrder);
