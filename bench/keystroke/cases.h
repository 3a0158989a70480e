// SPDX-FileCopyrightText: 2026 The Pavonne developers
// SPDX-License-Identifier: MIT

#pragma once

#include <vector>

#include "driver.h"

// The controls each window is surveyed for, by the names the report gives them.
extern const std::vector<ControlQuery> mixerQuery; // the program and the same-work floor
extern const std::vector<ControlQuery> floorQuery; // the bare floor

// What the probe types: the mixer's cases, and the bare floor's one case that each of them is
// set beside.
struct CaseTable {
    Case floor;
    std::vector<Case> mixer;
};

CaseTable caseTable(Hands &bench);
