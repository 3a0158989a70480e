// SPDX-FileCopyrightText: 2026 The Pavonne developers
// SPDX-License-Identifier: MIT

#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A channel value, 0 to 255, held in the type of the value of the mixer's scroll bars (a signed
// 16-bit integer, whatever type a toolkit's scroll bar uses).
using ChannelValue = std::int16_t;

// Red in the lowest byte, then green, then blue; the highest byte is 0.
using SwatchColour = std::uint32_t;

struct Rgb {
    ChannelValue red = 0;
    ChannelValue green = 0;
    ChannelValue blue = 0;

    friend bool operator==(Rgb, Rgb) = default;
};

constexpr SwatchColour swatchColour(const ChannelValue red, const ChannelValue green,
                                    const ChannelValue blue)
{
    return (static_cast<SwatchColour>(red) & 0xFFu)
        | (static_cast<SwatchColour>(green) & 0xFFu) << 8
        | (static_cast<SwatchColour>(blue) & 0xFFu) << 16;
}

constexpr SwatchColour swatchColour(const Rgb colour)
{
    return swatchColour(colour.red, colour.green, colour.blue);
}

inline constexpr SwatchColour black = swatchColour(0, 0, 0);
inline constexpr SwatchColour errorRed = swatchColour(255, 0, 0);

// Two upper-case hex digits for 0..255 (10 -> "0A"); the number is rounded first, a half to the
// even neighbour (2.5 -> "02", 3.5 -> "04").
std::string hexPair(double number);

// Red pair, green pair, blue pair: the order the user reads and the clipboard carries.
std::string hexText(Rgb colour);

std::string decimalText(ChannelValue value);

// Removes leading and trailing blanks (code 32) only; tabs and line breaks stay.
std::string trimmed(std::string_view text);

// The value of a text that holds one number: optional sign, digits with at most one point, an
// optional exponent, blanks around it allowed; read the same whatever the process locale.
// Out-of-range magnitudes give an infinity or zero of the right sign. Empty for any other text.
std::optional<double> numberValue(std::string_view text);

// Characters of a hex text: a pair for each channel.
inline constexpr std::size_t hexTextLength = 6;

// Either the three channels or the first character that is not a hex digit, upper-cased and
// always one whole character (a byte that is not valid UTF-8 comes back as U+FFFD).
struct HexParseResult {
    std::optional<Rgb> colour;
    std::string offendingCharacter;
};

// The text is read right-aligned: fewer than six characters get zeros in front, and only the
// first six of a longer text are looked at.
HexParseResult parseHexText(std::string_view text);
