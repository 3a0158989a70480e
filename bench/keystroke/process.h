// SPDX-FileCopyrightText: 2026 The Pavonne developers
// SPDX-License-Identifier: MIT

#pragma once

#include <string>

#include <sys/types.h>

// Starting the programs under test, and telling their processes from the others on the display.

// Runs a shell command in place of the shell, so that its process is the command's; in the
// probe's own environment unless given another.
pid_t spawn(const std::string &command, char *const *environment = nullptr);
// Whether pid is ancestor or one of its descendants, a few generations down.
bool isDescendant(pid_t pid, pid_t ancestor);
