// SPDX-FileCopyrightText: 2026 The Pavonne developers
// SPDX-License-Identifier: MIT

#include "driver.h"

#include <algorithm>
#include <cstdlib>

bool parseOptions(const int argc, char **argv, Options &options,
                  std::vector<std::string> &positional,
                  const std::function<bool(std::string_view, const char *)> &extra)
{
    for (int index = 1; index < argc; ++index) {
        const std::string_view argument = argv[index];
        if (!argument.starts_with("-")) {
            positional.emplace_back(argument);
            continue;
        }
        if (index + 1 >= argc)
            return false;
        const char *value = argv[++index];
        if (argument == "-n")
            options.keys = std::atoi(value);
        else if (argument == "--block")
            options.block = std::max(2, std::atoi(value) / 2 * 2);
        else if (argument == "--quiet")
            options.quietMs = std::atoi(value);
        else if (argument == "--timeout")
            options.timeoutMs = std::atoi(value);
        else if (argument == "--log")
            options.keyLog = value;
        else if (argument == "--case")
            options.cases.emplace_back(value);
        else if (!extra || !extra(argument, value))
            return false;
    }
    return true;
}
