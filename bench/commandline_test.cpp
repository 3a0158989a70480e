// SPDX-FileCopyrightText: 2026 The Pavonne developers
// SPDX-License-Identifier: MIT

#include "commandline.h"

#include <gtest/gtest.h>

namespace {

// The options of a launch probe, and what a command line left in them.
struct Probe {
    int settleMs = 1000;
    bool focus = false;
    std::string log;
    std::vector<std::string> cases;
    CommandLine line;

    Probe()
    {
        line.number("--settle", settleMs);
        line.flag("--focus", focus);
        line.text("--log", log);
        line.texts("--case", cases);
    }

    bool read(std::vector<std::string> words)
    {
        words.insert(words.begin(), "probe");
        m_storage = std::move(words);
        m_argv.clear();
        for (std::string &word : m_storage)
            m_argv.push_back(word.data());
        return line.read(static_cast<int>(m_argv.size()), m_argv.data());
    }

private:
    std::vector<std::string> m_storage;
    std::vector<char *> m_argv;
};

TEST(CommandLine, readsOptionsWordsAndTheProgramAfterTheMark)
{
    Probe probe;
    ASSERT_TRUE(
        probe.read({"--settle", "250", "--focus", "first", "--case", "hex", "--log", "keys.log",
                    "--case", "drag", "second", "--", "prog", "--settle", "x"}));
    EXPECT_EQ(probe.settleMs, 250);
    EXPECT_TRUE(probe.focus);
    EXPECT_EQ(probe.log, "keys.log");
    EXPECT_EQ(probe.cases, (std::vector<std::string> {"hex", "drag"}));
    EXPECT_EQ(probe.line.words(), (std::vector<std::string> {"first", "second"}));
    // After "--" every word is the program's, options of the probe's names included.
    ASSERT_EQ(probe.line.command().size(), 3u);
    EXPECT_STREQ(probe.line.command()[0], "prog");
    EXPECT_STREQ(probe.line.command()[1], "--settle");
}

TEST(CommandLine, refusesWhatItCannotRead)
{
    const std::vector<std::vector<std::string>> refused = {
        {"--settle"}, // no value
        {"--settle", "12ms"}, // not a whole number
        {"--settle", ""},     {"--settle", "x"}, {"--settle", "99999999999"}, // beyond an int
        {"--idle", "5"}, // not this probe's
        {"-n", "5"},
    };
    for (const std::vector<std::string> &words : refused) {
        Probe probe;
        EXPECT_FALSE(probe.read(words)) << words.front() << ' ' << words.back();
    }
    Probe probe;
    EXPECT_TRUE(probe.read({"--settle", "-5"})) << "a negative number is one";
    EXPECT_TRUE(probe.line.command().empty());
}

} // namespace
