#include "unicodetext.h"

#include <array>

#include <unicode/uchar.h>

namespace {

constexpr char32_t replacementCharacter = 0xFFFD;

bool isContinuation(const unsigned char byte)
{
    return (byte & 0xC0u) == 0x80u;
}

// Zero-width and direction-changing characters: shown inside a message they would be invisible
// or would reorder the words around them.
bool isInvisibleFormat(const char32_t c)
{
    return c == 0x00AD || c == 0x061C || c == 0x180E || (c >= 0x200B && c <= 0x200F)
        || (c >= 0x2028 && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F) || c == 0xFEFF
        || (c >= 0xFFF9 && c <= 0xFFFB) || (c >= 0xE0000 && c <= 0xE007F);
}

std::string codePointName(const char32_t c)
{
    return "<U+" + upperHex(c, 4) + ">";
}

} // namespace

std::string upperHex(const std::uint32_t value, const std::size_t minimumDigits)
{
    static constexpr std::array<char, 16> digits {'0', '1', '2', '3', '4', '5', '6', '7',
                                                  '8', '9', 'A', 'B', 'C', 'D', 'E', 'F'};
    std::string hex;
    for (std::uint32_t rest = value; rest != 0 || hex.size() < minimumDigits; rest >>= 4)
        hex.insert(hex.begin(), digits[rest & 0xFu]);
    return hex;
}

Utf8Character characterAt(const std::string_view text, const std::size_t offset)
{
    if (offset >= text.size())
        return {};
    const auto lead = static_cast<unsigned char>(text[offset]);
    if (lead < 0x80u)
        return {lead, 1, true};

    std::size_t length = 0;
    char32_t codePoint = 0;
    char32_t smallest = 0;
    if ((lead & 0xE0u) == 0xC0u) {
        length = 2;
        codePoint = lead & 0x1Fu;
        smallest = 0x80;
    } else if ((lead & 0xF0u) == 0xE0u) {
        length = 3;
        codePoint = lead & 0x0Fu;
        smallest = 0x800;
    } else if ((lead & 0xF8u) == 0xF0u) {
        length = 4;
        codePoint = lead & 0x07u;
        smallest = 0x10000;
    } else {
        return {replacementCharacter, 1, false};
    }
    if (text.size() - offset < length)
        return {replacementCharacter, 1, false};
    for (std::size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[offset + i]);
        if (!isContinuation(byte))
            return {replacementCharacter, 1, false};
        codePoint = codePoint << 6 | (byte & 0x3Fu);
    }
    // Overlong forms, UTF-16 surrogates and values past U+10FFFF are not characters.
    if (codePoint < smallest || (codePoint >= 0xD800 && codePoint <= 0xDFFF)
        || codePoint > 0x10FFFF)
        return {replacementCharacter, 1, false};
    return {codePoint, length, true};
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

std::string utf8Encoded(char32_t codePoint)
{
    if (codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        codePoint = replacementCharacter;
    std::string bytes;
    if (codePoint < 0x80) {
        bytes += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        bytes += static_cast<char>(0xC0 | codePoint >> 6);
        bytes += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        bytes += static_cast<char>(0xE0 | codePoint >> 12);
        bytes += static_cast<char>(0x80 | (codePoint >> 6 & 0x3F));
        bytes += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        bytes += static_cast<char>(0xF0 | codePoint >> 18);
        bytes += static_cast<char>(0x80 | (codePoint >> 12 & 0x3F));
        bytes += static_cast<char>(0x80 | (codePoint >> 6 & 0x3F));
        bytes += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
    return bytes;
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
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || isInvisibleFormat(c))
            shown += codePointName(c);
        else if (!character.valid)
            shown += utf8Encoded(replacementCharacter);
        else
            shown += text.substr(offset, character.length);
        offset += character.length;
    }
    return shown;
}
