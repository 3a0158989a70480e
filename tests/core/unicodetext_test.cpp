// SPDX-FileCopyrightText: 2026 The Pavonne developers
// SPDX-License-Identifier: MIT

#include "unicodetext.h"

#include <string>

#include <gtest/gtest.h>

TEST(UnicodeText, CountsAndCutsWholeCharacters)
{
    const std::string mixed = "a\xC3\xA9\xF0\x9F\x98\x80z"; // a, é, an emoji, z
    EXPECT_EQ(characterCount(mixed), 4u);
    EXPECT_EQ(leadingCharacters(mixed, 0), "");
    EXPECT_EQ(leadingCharacters(mixed, 2), "a\xC3\xA9");
    EXPECT_EQ(leadingCharacters(mixed, 3), "a\xC3\xA9\xF0\x9F\x98\x80");
    EXPECT_EQ(leadingCharacters(mixed, 9), mixed);
}

TEST(UnicodeText, EveryBadByteIsOneCharacterAndNothingOverruns)
{
    // Truncated, stray continuation, overlong and out-of-range sequences, at the very end too.
    const std::string broken[] = {"\xF0\x9F\x98",     "\x80\x80", "\xC1\xBF",
                                  "\xF4\x90\x80\x80", "\xFF",     "\xE2\x82"};
    for (const std::string &text : broken) {
        EXPECT_EQ(characterCount(text), text.size()) << text.size();
        for (std::size_t i = 0; i < text.size(); ++i) {
            const Utf8Character c = characterAt(text, i);
            EXPECT_FALSE(c.valid);
            EXPECT_EQ(c.length, 1u);
            EXPECT_EQ(c.codePoint, U'\xFFFD');
        }
    }
    EXPECT_EQ(characterAt("", 0).length, 0u);
    EXPECT_EQ(characterAt("ab", 5).length, 0u);
}

TEST(UnicodeText, EncodesWhatItDecodes)
{
    for (const char32_t c : {U'\0', U'A', U'\x7F', U'\x80', U'\x7FF', U'\x800', U'\xFFFF',
                             U'\x10000', U'\x1F600', U'\x10FFFF'}) {
        const std::string bytes = utf8Encoded(c);
        const Utf8Character decoded = characterAt(bytes, 0);
        EXPECT_TRUE(decoded.valid) << static_cast<unsigned>(c);
        EXPECT_EQ(decoded.codePoint, c);
        EXPECT_EQ(decoded.length, bytes.size());
    }
    EXPECT_EQ(utf8Encoded(0xD800), "\xEF\xBF\xBD");
}

TEST(UnicodeText, VisibleTextNamesWhatWouldOtherwiseBeInvisibleOrReorderTheLine)
{
    const struct {
        std::string text;
        std::string shown;
    } cases[] = {
        {"abc", "abc"},
        {"\t", "<U+0009>"},
        {"a\nb", "a<U+000A>b"},
        // The digits beside a code stay apart from it: not U+00097, nor U+E00312.
        {"\t7", "<U+0009>7"},
        {"\xF3\xA0\x80\xB1"
         "2",
         "<U+E0031>2"}, // tag digit one
        {"\t\n", "<U+0009><U+000A>"},
        {std::string(1, '\0'), "<U+0000>"},
        {"\x7F", "<U+007F>"},
        {"\xE2\x80\xAE"
         "1",
         "<U+202E>1"}, // right-to-left override
        {"\xE2\x80\x8F", "<U+200F>"}, // right-to-left mark
        {"\xC2\x85", "<U+0085>"}, // next line
        {"\xD7\x90", "\xD7\x90"}, // Hebrew alef is ordinary text
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"}, // so is an emoji
        // and one with its emoji-style variation selector, which belongs to it
        {"\xE2\x9D\xA4\xEF\xB8\x8F", "\xE2\x9D\xA4\xEF\xB8\x8F"},
        {"\xE2\x80\xA8", "<U+2028>"}, // line separator
        {"\xE2\x81\xA5", "<U+2065>"}, // reserved to be ignored when shown
        {"\xD8\x80"
         "5",
         "<U+0600>5"}, // Arabic number sign, a formatting character
        {"\xF0\x9D\x85\xB3", "<U+1D173>"}, // musical symbol begin beam, formatting too
        {"<b>", "<b>"},
        {"1\xFF", "1\xEF\xBF\xBD"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(visibleText(c.text), c.shown) << c.text;
}
