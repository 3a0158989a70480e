#pragma once

#include <vector>

#include "driver.h"

// What the probe types: the mixer's cases, and the bare floor's one case that each of them is
// set beside.
struct CaseTable {
    Case floor;
    std::vector<Case> mixer;
};

CaseTable caseTable(Bench &bench);
