// SPDX-FileCopyrightText: 2026 The Pavonne developers
// SPDX-License-Identifier: MIT

#include "unicodetext.h"

#include <array>
#include <charconv>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace {

constexpr char32_t replacementCharacter = 0xFFFD;

// Shown inside a message these would be invisible, break the line or reorder the words around it:
// control characters, formatting characters (zero-width spaces and joiners, direction marks and
// overrides, the byte order mark, tags), line and paragraph separators, and the code points Unicode
// reserves to be ignored when shown. Variation selectors are ignorable too, but belong to the
// emoji and letters before them, which are left as they are.
bool isInvisible(const char32_t c)
{
    const auto codePoint = static_cast<UChar32>(c);
    switch (u_charType(codePoint)) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
        return true;
    case U_UNASSIGNED:
        return u_hasBinaryProperty(codePoint, UCHAR_DEFAULT_IGNORABLE_CODE_POINT);
    default:
        return false;
    }
}

std::string codePointName(const char32_t c)
{
    return "<U+" + upperHex(c, 4) + ">";
}

} // namespace

std::string upperHex(const std::uint32_t value, const std::size_t minimumDigits)
{
    std::array<char, 8> digits {};
    std::string hex(digits.data(), std::to_chars(digits.begin(), digits.end(), value, 16).ptr);
    // Not toupper(): the letters are a to f alone, whatever the locale says of them.
    for (char &c : hex)
        c = c >= 'a' ? static_cast<char>(c - 'a' + 'A') : c;
    if (hex.size() < minimumDigits)
        hex.insert(0, minimumDigits - hex.size(), '0');
    return hex;
}

Utf8Character characterAt(const std::string_view text, const std::size_t offset)
{
    if (offset >= text.size())
        return {};
    // ICU takes the longest ill-formed piece as one; here each of its bytes counts alone, so that
    // what follows a stray byte is read as it would be without it.
    std::size_t next = offset;
    UChar32 codePoint = 0;
    U8_NEXT(reinterpret_cast<const std::uint8_t *>(text.data()), next, text.size(), codePoint);
    if (codePoint < 0)
        return {replacementCharacter, 1, false};
    return {static_cast<char32_t>(codePoint), next - offset, true};
}

std::size_t characterCount(const std::string_view text)
{
    std::size_t count = 0;
    for (std::size_t offset = 0; offset < text.size(); offset += characterAt(text, offset).length)
        ++count;
    return count;
}

std::string_view leadingCharacters(const std::string_view text, const std::size_t count)
{
    std::size_t offset = 0;
    for (std::size_t taken = 0; taken < count && offset < text.size(); ++taken)
        offset += characterAt(text, offset).length;
    return text.substr(0, offset);
}

std::string utf8Encoded(const char32_t codePoint)
{
    const bool character = codePoint <= 0x10FFFF && !U_IS_SURROGATE(codePoint);
    const auto value = static_cast<UChar32>(character ? codePoint : replacementCharacter);
    std::array<std::uint8_t, U8_MAX_LENGTH> bytes {};
    std::size_t length = 0;
    U8_APPEND_UNSAFE(bytes.data(), length, value);
    return {reinterpret_cast<const char *>(bytes.data()), length};
}

char32_t upperCased(const char32_t codePoint)
{
    // ICU's simple mapping: one code point to one, and the same in every locale.
    return static_cast<char32_t>(u_toupper(static_cast<UChar32>(codePoint)));
}

std::string visibleText(const std::string_view text)
{
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t offset = 0; offset < text.size();) {
        const Utf8Character character = characterAt(text, offset);
        const char32_t c = character.codePoint;
        if (character.valid && isInvisible(c))
            shown += codePointName(c);
        else if (!character.valid)
            shown += utf8Encoded(replacementCharacter);
        else
            shown += text.substr(offset, character.length);
        offset += character.length;
    }
    return shown;
}
