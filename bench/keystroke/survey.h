// SPDX-FileCopyrightText: 2026 The Pavonne developers
// SPDX-License-Identifier: MIT

#pragma once

#include <vector>

#include "subject.h"

class XServer;

// Reads where each program's controls are from its own window, over AT-SPI, before any key is
// timed: the programs are started once on a private accessibility bus, read and ended, and the bus
// ends with them, so that no program whose keys are timed has its accessibility on.
void survey(XServer &server, std::vector<Subject> &subjects, int timeoutMs);
