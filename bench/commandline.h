// SPDX-FileCopyrightText: 2026 The Pavonne developers
// SPDX-License-Identifier: MIT

#pragma once

#include <charconv>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The probes' command lines: options with a value ("--settle 3500", "-n 400") or without one
// ("--focus"), and words that are no option; after "--", every word is the program to start.
class CommandLine {
public:
    // Each takes a whole number, and refuses anything else ("12ms", "", "x").
    void number(std::string_view name, int &value)
    {
        m_options.push_back({name, true, [&value](const std::string_view text) {
                                 const auto [end, error] =
                                     std::from_chars(text.data(), text.data() + text.size(), value);
                                 return error == std::errc() && end == text.data() + text.size();
                             }});
    }
    void text(std::string_view name, std::string &value)
    {
        m_options.push_back({name, true, [&value](const std::string_view text) {
                                 value = text;
                                 return true;
                             }});
    }
    // An option that may be given more than once.
    void texts(std::string_view name, std::vector<std::string> &values)
    {
        m_options.push_back({name, true, [&values](const std::string_view text) {
                                 values.emplace_back(text);
                                 return true;
                             }});
    }
    void flag(std::string_view name, bool &value)
    {
        m_options.push_back({name, false, [&value](std::string_view) {
                                 value = true;
                                 return true;
                             }});
    }

    // False for an option not named above, one without its value, or a value it refuses.
    bool read(const int argc, char **argv)
    {
        int index = 1;
        for (; index < argc; ++index) {
            const std::string_view word = argv[index];
            if (word == "--") {
                ++index;
                break;
            }
            if (!word.starts_with('-')) {
                m_words.emplace_back(word);
                continue;
            }
            const Option *option = find(word);
            if (!option)
                return false;
            if (option->takesValue && ++index >= argc)
                return false;
            if (!option->take(option->takesValue ? argv[index] : ""))
                return false;
        }
        for (; index < argc; ++index)
            m_command.push_back(argv[index]);
        return true;
    }

    const std::vector<std::string> &words() const { return m_words; }
    // The words after "--", as posix_spawn takes them (without the closing null).
    const std::vector<char *> &command() const { return m_command; }

private:
    struct Option {
        std::string_view name;
        bool takesValue;
        std::function<bool(std::string_view)> take;
    };

    const Option *find(const std::string_view name) const
    {
        for (const Option &option : m_options)
            if (option.name == name)
                return &option;
        return nullptr;
    }

    std::vector<Option> m_options;
    std::vector<std::string> m_words;
    std::vector<char *> m_command;
};
