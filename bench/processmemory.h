// SPDX-FileCopyrightText: 2026 The Pavonne developers
// SPDX-License-Identifier: MIT

#pragma once

#include <fstream>
#include <string>
#include <string_view>

#include <sys/types.h>

// What the launch probes read of a started program's memory, from /proc; -1 where a figure is
// missing.
struct ProcessMemory {
    long residentKib = -1;
    long proportionalKib = -1;
    // The program's own allocations: unlike PSS, this does not move with what else is running.
    long anonymousKib = -1;
};

// The number after `key` on the first line of `file` that starts with it.
inline long kibibytesIn(const std::string &file, const std::string_view key)
{
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line))
        if (line.starts_with(key))
            return std::stol(line.substr(key.size()));
    return -1;
}

inline ProcessMemory memoryOf(const pid_t pid)
{
    const std::string proc = "/proc/" + std::to_string(pid);
    return {kibibytesIn(proc + "/status", "VmRSS:"), kibibytesIn(proc + "/smaps_rollup", "Pss:"),
            kibibytesIn(proc + "/status", "RssAnon:")};
}
