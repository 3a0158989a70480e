// SPDX-FileCopyrightText: 2026 The Pavonne developers
// SPDX-License-Identifier: MIT

#include "colourconversions.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "unicodetext.h"

namespace {

constexpr char blank = ' ';

// For a number whose value lies beyond a double's range: whether it lies above 1 in magnitude
// (an infinity) rather than below (a zero). The number has its plain form, a plus sign gone.
bool beyondOne(const std::string_view number)
{
    const std::size_t exponentAt = std::min(number.find_first_of("eE"), number.size());
    long long exponent = 0;
    if (exponentAt < number.size()) {
        std::string_view digits = number.substr(exponentAt + 1);
        if (digits.starts_with('+'))
            digits.remove_prefix(1);
        if (std::from_chars(digits.data(), digits.data() + digits.size(), exponent).ec
            == std::errc::result_out_of_range)
            return !digits.starts_with('-');
    }
    // Digits before the point raise the scale, zeros after it lower it.
    const std::string_view mantissa = number.substr(0, exponentAt);
    const auto point = static_cast<long long>(std::min(mantissa.find('.'), mantissa.size()));
    const auto significant = static_cast<long long>(mantissa.find_first_of("123456789"));
    const long long scale = significant < point ? point - significant : point + 1 - significant;
    return exponent > -scale;
}

std::string_view withoutBlanks(std::string_view text)
{
    while (!text.empty() && text.front() == blank)
        text.remove_prefix(1);
    while (!text.empty() && text.back() == blank)
        text.remove_suffix(1);
    return text;
}

// The value of one hex digit, or -1.
int hexDigitValue(const char32_t c)
{
    if (c > 0x7F)
        return -1;
    // Two characters: GCC 12 warns of a read past a single one inside from_chars, which never
    // happens.
    const char digit[2] = {static_cast<char>(c), '\0'};
    int value = -1;
    std::from_chars(digit, digit + 1, value, 16);
    return value;
}

} // namespace

std::string hexPair(const double number)
{
    // Callers pass channel values; anything else is held to what an unsigned 32 bits can say.
    const double whole = std::nearbyint(number);
    const auto value = whole > 0 ? static_cast<std::uint32_t>(std::min(whole, 4294967295.0)) : 0u;
    return upperHex(value, 2);
}

std::string hexText(const Rgb colour)
{
    return hexPair(colour.red) + hexPair(colour.green) + hexPair(colour.blue);
}

std::string decimalText(const ChannelValue value)
{
    return std::to_string(value);
}

std::string trimmed(const std::string_view text)
{
    return std::string(withoutBlanks(text));
}

std::optional<double> numberValue(const std::string_view text)
{
    std::string_view number = withoutBlanks(text);
    // from_chars reads the plain decimal form whatever the locale, unlike strtod; of its other
    // forms the fields take neither inf nor nan, and it takes no plus sign.
    if (number.find_first_not_of("0123456789.+-eE") != std::string_view::npos)
        return std::nullopt;
    if (number.starts_with('+') && !number.substr(1).starts_with('-'))
        number.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error == std::errc::invalid_argument || end != number.data() + number.size())
        return std::nullopt;
    if (error == std::errc::result_out_of_range) {
        const double magnitude = beyondOne(number) ? std::numeric_limits<double>::infinity() : 0.0;
        return number.starts_with('-') ? -magnitude : magnitude;
    }
    return value;
}

HexParseResult parseHexText(const std::string_view text)
{
    const std::size_t length = characterCount(leadingCharacters(text, hexTextLength));
    const std::size_t padding = hexTextLength - length;

    std::array<ChannelValue, 3> channels {};
    int sum = 0;
    int weightExponent = 1;
    std::size_t offset = 0;
    for (std::size_t position = 0; position < hexTextLength; ++position) {
        const int weight = weightExponent == 1 ? 16 : 1;
        --weightExponent;

        char32_t character = U'0';
        if (position >= padding) {
            const Utf8Character read = characterAt(text, offset);
            offset += read.length;
            character = upperCased(read.codePoint);
        }
        const int digit = hexDigitValue(character);
        if (digit < 0)
            return {std::nullopt, utf8Encoded(character)};
        sum += weight * digit;

        if (position % 2 == 1) {
            channels[position / 2] = static_cast<ChannelValue>(sum);
            sum = 0;
            weightExponent = 1;
        }
    }
    return {Rgb {channels[0], channels[1], channels[2]}, {}};
}
