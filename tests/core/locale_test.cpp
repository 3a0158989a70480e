// SPDX-FileCopyrightText: 2026 The Pavonne developers
// SPDX-License-Identifier: MIT

#include "colourconversions.h"

#include <clocale>
#include <cstdlib>
#include <cwctype>

#include <gtest/gtest.h>

// A GUI toolkit sets the process locale from the user's environment at start; in a German locale
// the C library's own number reading stops at the point of 7.5. The mixer must not.
TEST(LocaleIndependence, NumbersReadTheSameUnderADecimalCommaLocale)
{
    const char *localePath = std::getenv("LOCPATH");
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr)
        << "the de_DE.UTF-8 locale is missing (LOCPATH=" << (localePath ? localePath : "") << ")";
    // Proof that the locale really is in force.
    ASSERT_EQ(std::strtod("7.5", nullptr), 7.0);

    EXPECT_FALSE(numberValue("1x").has_value());
    EXPECT_DOUBLE_EQ(*numberValue("7.5"), 7.5);
    EXPECT_DOUBLE_EQ(*numberValue("1e2"), 100);
    EXPECT_DOUBLE_EQ(*numberValue("-.4"), -0.4);
    EXPECT_EQ(hexPair(3.5), "04");
    EXPECT_EQ(decimalText(128), "128");

    std::setlocale(LC_ALL, "C");
}

// In Turkish the capital of i is İ; the message reports an offending letter by its one capital
// in every locale.
TEST(LocaleIndependence, LettersAreCapitalisedTheSameUnderATurkishLocale)
{
    ASSERT_NE(std::setlocale(LC_ALL, "tr_TR.UTF-8"), nullptr)
        << "the tr_TR.UTF-8 locale is missing";
    ASSERT_EQ(std::towupper(L'i'), L'\u0130');

    EXPECT_EQ(parseHexText("i").offendingCharacter, "I");
    EXPECT_EQ(parseHexText("\u0131").offendingCharacter, "I");
    EXPECT_EQ(parseHexText("12\u0444").offendingCharacter, "\u0424");

    std::setlocale(LC_ALL, "C");
}
