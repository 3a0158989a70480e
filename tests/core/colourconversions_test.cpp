// SPDX-FileCopyrightText: 2026 The Pavonne developers
// SPDX-License-Identifier: MIT

#include "colourconversions.h"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <regex>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

TEST(SwatchColour, RedIsTheLowestByteAndTheHighestByteStaysZero)
{
    EXPECT_EQ(swatchColour(255, 0, 0), 255u);
    EXPECT_EQ(swatchColour(0, 255, 0), 255u * 256);
    EXPECT_EQ(swatchColour(0, 0, 255), 255u * 256 * 256);
    EXPECT_EQ(swatchColour(255, 255, 255), 0x00FFFFFFu);
    EXPECT_EQ(swatchColour(255, 128, 0), 255u + 128 * 256);
    EXPECT_EQ(black, 0u);
    EXPECT_EQ(errorRed, 255u);
}

TEST(HexText, HalvesGoToTheEvenNeighbour)
{
    const struct {
        double number;
        const char *pair;
    } cases[] = {{2.5, "02"},  {3.5, "04"}, {0.5, "00"}, {1.5, "02"},   {-0.5, "00"},
                 {-0.4, "00"}, {2.4, "02"}, {2.6, "03"}, {254.5, "FE"}, {7, "07"}};
    for (const auto &c : cases)
        EXPECT_EQ(hexPair(c.number), c.pair) << c.number;
}

TEST(HexText, PairsAreTwoUpperCaseDigitsRedFirst)
{
    EXPECT_EQ(hexPair(0), "00");
    EXPECT_EQ(hexPair(10), "0A");
    EXPECT_EQ(hexPair(255), "FF");
    EXPECT_EQ(hexText({0, 0, 0}), "000000");
    EXPECT_EQ(hexText({10, 11, 12}), "0A0B0C");
    EXPECT_EQ(hexText({255, 128, 0}), "FF8000");
}

TEST(DecimalText, PlainDigitsWithoutSignOrPadding)
{
    EXPECT_EQ(decimalText(0), "0");
    EXPECT_EQ(decimalText(7), "7");
    EXPECT_EQ(decimalText(255), "255");
}

TEST(Trimmed, RemovesOnlyBlanks)
{
    EXPECT_EQ(trimmed("  12 "), "12");
    EXPECT_EQ(trimmed("1 2"), "1 2");
    EXPECT_EQ(trimmed("   "), "");
    EXPECT_EQ(trimmed(""), "");
    EXPECT_EQ(trimmed("\t5\n"), "\t5\n");
}

TEST(Numeric, AcceptsSignedDecimalsWithExponentAndNothingElse)
{
    const struct {
        const char *text;
        bool numeric;
    } cases[] = {
        {"0", true},      {"7.5", true},  {"1e2", true},   {"-1", true},   {"+4", true},
        {" 12 ", true},   {".5", true},   {"5.", true},    {"-.4", true},  {"1E+2", true},
        {"2e-3", true},   {"", false},    {"+", false},    {"-", false},   {".", false},
        {"1x", false},    {"abc", false}, {"1 2", false},  {"1e", false},  {"1e+", false},
        {"1.2.3", false}, {"\t5", false}, {"0x1A", false}, {"inf", false}, {"nan", false},
        {"1,5", false},   {"e5", false},  {"--1", false},  {"   ", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(numberValue(c.text).has_value(), c.numeric) << '"' << c.text << '"';
}

// Every text of up to six characters over the characters a number is made of, and one it is not
// (i, as in inf), blanks included: numberValue reads exactly the texts of the number's grammar,
// with the value the C library reads from them.
TEST(Numeric, ReadsExactlyTheGrammarOfANumberInEveryShortText)
{
    static const std::regex grammar(R"( *[+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?[0-9]+)? *)");
    const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t {});
    constexpr std::string_view alphabet = "0 1.+-eEi";
    std::string text;
    std::size_t disagreements = 0;
    const auto check = [&] {
        const std::optional<double> value = numberValue(text);
        const bool grammatical = std::regex_match(text, grammar);
        bool agrees = value.has_value() == grammatical;
        if (agrees && value)
            agrees = *value == strtod_l(text.c_str(), nullptr, cLocale);
        if (!agrees && ++disagreements <= 10)
            ADD_FAILURE() << '"' << text << "\" read as "
                          << (value ? std::to_string(*value) : "no number");
    };
    const auto extend = [&](const auto &self, const std::size_t length) -> void {
        check();
        if (text.size() == length)
            return;
        for (const char c : alphabet) {
            text.push_back(c);
            self(self, length);
            text.pop_back();
        }
    };
    extend(extend, 6);
    freelocale(cLocale);
    EXPECT_EQ(disagreements, 0u);
}

TEST(Numeric, ReadsTheValue)
{
    const struct {
        const char *text;
        double value;
    } cases[] = {{"7.5", 7.5}, {"1e2", 100}, {"-.4", -0.4},   {"+4", 4},    {" 12 ", 12},
                 {"5.", 5},    {"007", 7},   {"2e-3", 0.002}, {"1e-999", 0}};
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(*numberValue(c.text), c.value) << c.text;

    // Too large for a double, but still a number: it is out of any range rather than unreadable.
    EXPECT_EQ(*numberValue("1e999"), std::numeric_limits<double>::infinity());
    EXPECT_EQ(*numberValue("-1e999"), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(*numberValue("1e99999999999999999999"), std::numeric_limits<double>::infinity());
    EXPECT_EQ(*numberValue("-1e-99999999999999999999"), 0.0);
    EXPECT_TRUE(std::signbit(*numberValue("-1e-999")));
    // The digits move the scale too: beyond a double's range on the side they put it.
    EXPECT_EQ(*numberValue("1" + std::string(400, '0') + "e-50"),
              std::numeric_limits<double>::infinity());
    EXPECT_EQ(*numberValue("0." + std::string(400, '0') + "1e50"), 0.0);
}

TEST(ParseHexText, ReadsRightAlignedPairsRedFirst)
{
    const struct {
        const char *text;
        Rgb colour;
    } cases[] = {
        {"", {0, 0, 0}},
        {"F", {0, 0, 15}},
        {"1", {0, 0, 1}},
        {"12", {0, 0, 18}},
        {"123", {0, 1, 35}},
        {"fff", {0, 15, 255}},
        {"ffffff", {255, 255, 255}},
        {"FF8000", {255, 128, 0}},
        {"00FF00", {0, 255, 0}},
        {"0a0B0c", {10, 11, 12}},
        {"ABCDEFG", {171, 205, 239}},
        {"12345", {1, 35, 69}},
    };
    for (const auto &c : cases) {
        const HexParseResult result = parseHexText(c.text);
        ASSERT_TRUE(result.colour.has_value()) << c.text;
        EXPECT_EQ(*result.colour, c.colour) << c.text;
        EXPECT_TRUE(result.offendingCharacter.empty());
    }
}

TEST(ParseHexText, ReportsTheFirstBadCharacterWholeAndUpperCased)
{
    const struct {
        const char *text;
        const char *offending;
    } cases[] = {
        {"12 3", " "},
        {"g", "G"},
        {"1G2H34", "G"},
        {"12x", "X"},
        {"z00000", "Z"},
        {"-00000", "-"}, // a sign, which a number reader would take
        {"0x0000", "X"},
        {"é", "É"}, // two bytes in UTF-8
        {"ÿ", "Ÿ"}, // its capital lies outside Latin-1
        {"ß", "ß"}, // no single capital
        {"ŉ", "ŉ"}, // nor this one
        {"ф", "Ф"},
        {"β", "Β"},
        {"ı", "I"}, // the dotless i
        {"ǆ", "Ǆ"}, // a digraph: its capital, not its title case
        {"1\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"}, // an emoji: four bytes, one character
        {"\xE2\x82\xAC", "€"},
        {"\t", "\t"},
        {"12\xFF", "\xEF\xBF\xBD"}, // not UTF-8 at all: the replacement character
        {"\xC3", "\xEF\xBF\xBD"}, // a sequence cut short
        {"\xC0\xAF", "\xEF\xBF\xBD"}, // an overlong form
        {"\xED\xA0\x80", "\xEF\xBF\xBD"}, // a UTF-16 surrogate written as UTF-8
    };
    for (const auto &c : cases) {
        const HexParseResult result = parseHexText(c.text);
        EXPECT_FALSE(result.colour.has_value()) << c.text;
        EXPECT_EQ(result.offendingCharacter, c.offending) << c.text;
    }
}

TEST(ParseHexText, LooksOnlyAtTheFirstSixCharactersOfALongerText)
{
    EXPECT_EQ(*parseHexText("FFFFFF\xF0\x9F\x98\x80").colour, (Rgb {255, 255, 255}));
    EXPECT_EQ(*parseHexText(std::string(100000, 'a')).colour, (Rgb {170, 170, 170}));
    // Six characters, but more than six bytes: the emoji counts once.
    EXPECT_EQ(parseHexText("12345\xF0\x9F\x98\x80").offendingCharacter, "\xF0\x9F\x98\x80");
}
