// SPDX-FileCopyrightText: 2026 The Pavonne developers
// SPDX-License-Identifier: MIT

#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Texts in the core are UTF-8. A "character" is one code point; a byte that does not start a
// valid sequence counts as one character of its own, so no text can make these loop or overrun.

struct Utf8Character {
    char32_t codePoint = 0; // U+FFFD for an invalid byte
    std::size_t length = 0; // bytes taken from the text, at least 1 unless the text is empty
    bool valid = false;
};

Utf8Character characterAt(std::string_view text, std::size_t offset);

std::size_t characterCount(std::string_view text);

// The first count characters; never cuts inside a character.
std::string_view leadingCharacters(std::string_view text, std::size_t count);

std::string utf8Encoded(char32_t codePoint);

// The value in upper-case hexadecimal digits, with zeros in front up to minimumDigits.
std::string upperHex(std::uint32_t value, std::size_t minimumDigits);

// The capital of a letter in any script, whatever the user's locale (i gives I, also in Turkish).
// A letter whose capital is more than one character, such as ß, is returned unchanged.
char32_t upperCased(char32_t codePoint);

// The text as it can be shown on one line: control characters and invisible formatting
// characters, such as a line break or the bidirectional overrides that would reverse the rest
// of a message, are written as their codes in brackets (a tab is <U+0009>), which need no special
// glyphs and do not run into the digits beside them. Ordinary text, including right-to-left
// letters and emoji, is left as it is.
std::string visibleText(std::string_view text);
