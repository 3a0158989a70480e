// SPDX-FileCopyrightText: 2026 The Pavonne developers
// SPDX-License-Identifier: MIT

// Arbitrary bytes into the text helpers the entry paths rely on. Every property is checked against
// an independent reading of the same bytes, so a fault shows as a disagreement, not only as a
// crash.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <optional>
#include <regex>
#include <string>
#include <string_view>

#include "colourconversions.h"
#include "unicodetext.h"

namespace {

// Puts each input through checks of character reading, visible text, hex parsing, number parsing
// and rounding, in that order, from LLVMFuzzerTestOneInput(). decodedAt() and withoutBlanks() are
// the references the tested helpers are held to. checkCharacters() comes first, so
// characterCount() and leadingCharacters() have been compared with the reference on the same text
// before checkHexParse() builds on them. A failed check prints its message and aborts, which the
// fuzzer takes as a crash. Only the compiled grammar and the C locale outlive an input.
void require(const bool holds, const char *what)
{
    if (holds)
        return;
    std::fprintf(stderr, "fuzz_hexparse: %s\n", what);
    std::abort();
}

// Well-formed UTF-8 read from the table of allowed byte ranges instead of by masking bits, so that
// it and the core's decoder cannot share a mistake. A byte that starts no well-formed sequence is
// one character of its own, as in the core.
Utf8Character decodedAt(const std::string_view text, const std::size_t offset)
{
    struct Form {
        unsigned char firstLow, firstHigh, secondLow, secondHigh;
        std::size_t length;
        unsigned char leadBase;
    };
    // The second-byte limits carry the special cases: from A0 after E0, which bars overlong forms;
    // up to 9F after ED, which bars surrogates; up to 8F after F4, which ends at U+10FFFF. The
    // first-byte ranges do not overlap, so one row at most applies and a mismatch in it is final.
    static constexpr Form forms[] {
        {0xC2, 0xDF, 0x80, 0xBF, 2, 0xC0}, {0xE0, 0xE0, 0xA0, 0xBF, 3, 0xE0},
        {0xE1, 0xEC, 0x80, 0xBF, 3, 0xE0}, {0xED, 0xED, 0x80, 0x9F, 3, 0xE0},
        {0xEE, 0xEF, 0x80, 0xBF, 3, 0xE0}, {0xF0, 0xF0, 0x90, 0xBF, 4, 0xF0},
        {0xF1, 0xF3, 0x80, 0xBF, 4, 0xF0}, {0xF4, 0xF4, 0x80, 0x8F, 4, 0xF0},
    };
    const auto byteAt = [&](const std::size_t i) {
        return static_cast<unsigned char>(text[offset + i]);
    };
    // The length of 1 keeps every caller's loop moving: E2 82 followed by A reads as two invalid
    // characters and then A.
    const Utf8Character invalid {0xFFFD, 1, false};
    const unsigned char first = byteAt(0);
    if (first < 0x80)
        return {first, 1, true};
    for (const Form &form : forms) {
        if (first < form.firstLow || first > form.firstHigh)
            continue;
        // Tested before any later byte is read, so a sequence cut off by the end of the text is
        // invalid and never read past.
        if (text.size() - offset < form.length)
            return invalid;
        if (byteAt(1) < form.secondLow || byteAt(1) > form.secondHigh)
            return invalid;
        // For E2 82 AC: E2 - E0 is 2, then 2 * 64 + 2 is 130, and 130 * 64 + 44 is 8364, U+20AC.
        char32_t codePoint = first - form.leadBase;
        for (std::size_t i = 1; i < form.length; ++i) {
            if (byteAt(i) < 0x80 || byteAt(i) > 0xBF)
                return invalid;
            codePoint = codePoint * 64 + (byteAt(i) - 0x80);
        }
        return {codePoint, form.length, true};
    }
    return invalid;
}

bool isWellFormed(const std::string_view text)
{
    for (std::size_t offset = 0; offset < text.size();) {
        const Utf8Character read = decodedAt(text, offset);
        if (!read.valid)
            return false;
        offset += read.length;
    }
    return true;
}

// Characters no message may show as they are: controls, and the invisible or direction-changing
// formats that would hide or reorder the words around them.
bool mustBeNamed(const char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || (c >= 0x200B && c <= 0x200F)
        || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF;
}

// Characters that are ordinary text beyond doubt; the blocks where formats live are left out.
bool isPlainlyOrdinary(const char32_t c)
{
    // Not the complement of mustBeNamed(): a character in neither set, such as U+2014, may be
    // shown either way.
    return (c >= 0x20 && c < 0x7F) || (c >= 0xA0 && c != 0xAD && c < 0x600)
        || (c >= 0x3000 && c < 0xD800) || (c >= 0x1F300 && c < 0x1FB00);
}

std::string_view withoutBlanks(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    text.remove_prefix(first);
    // The text now starts with a non-blank, so the search always finds one and the + 1 cannot
    // wrap.
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

void checkCharacters(const std::string_view text)
{
    std::size_t count = 0;
    for (std::size_t offset = 0; offset < text.size(); ++count) {
        const Utf8Character core = characterAt(text, offset);
        const Utf8Character reference = decodedAt(text, offset);
        // Agreement is required before stepping on, so a core length of 0 is reported here instead
        // of looping for ever.
        require(core.codePoint == reference.codePoint && core.length == reference.length
                    && core.valid == reference.valid,
                "characterAt disagrees with the byte-range decoder");
        offset += core.length;
    }
    require(characterCount(text) == count, "characterCount miscounts");

    // The last two ask for exactly everything and for one too many. With two characters, the
    // expected counts are 0, 1, 2, 2, 2 and 2.
    for (const std::size_t wanted :
         {std::size_t {0}, std::size_t {1}, std::size_t {3}, std::size_t {6}, count, count + 1}) {
        const std::string_view lead = leadingCharacters(text, wanted);
        require(lead.data() == text.data() && lead.size() <= text.size(),
                "leadingCharacters is not a prefix");
        require(characterCount(lead) == std::min(wanted, count),
                "leadingCharacters takes the wrong number of characters");
        // A cut inside C3 A9 would leave two invalid bytes, counted as 1 + 1 where the whole text
        // counts 1.
        require(characterCount(lead) + characterCount(text.substr(lead.size())) == count,
                "leadingCharacters cuts inside a character");
    }

    if (text.size() >= 4) {
        char32_t codePoint = 0;
        std::memcpy(&codePoint, text.data(), sizeof codePoint);
        const std::string encoded = utf8Encoded(codePoint);
        const Utf8Character back = decodedAt(encoded, 0);
        // Four raw bytes often make a surrogate or a value above U+10FFFF; those must encode as
        // U+FFFD, which reads back as a valid three-byte character, unlike a stray byte.
        const bool encodable = codePoint <= 0x10FFFF && (codePoint < 0xD800 || codePoint > 0xDFFF);
        require(back.valid && back.length == encoded.size()
                    && back.codePoint == (encodable ? codePoint : 0xFFFD),
                "utf8Encoded does not round-trip");
    }
}

void checkVisibleText(const std::string_view text)
{
    const std::string shown = visibleText(text);
    require(isWellFormed(shown), "visibleText gives malformed UTF-8");
    for (std::size_t offset = 0; offset < shown.size();) {
        const Utf8Character read = decodedAt(shown, offset);
        require(!mustBeNamed(read.codePoint), "visibleText lets a control or format through");
        offset += read.length;
    }
    // The most a character can become is a one-byte control written as <U+XXXX>: eight bytes.
    require(shown.size() <= 8 * text.size(), "visibleText grows out of proportion");
    require(visibleText(shown) == shown, "visibleText changes its own output");

    // Stays true only if the text is well formed and each character is plainly ordinary; empty
    // text qualifies and must stay empty.
    bool ordinary = isWellFormed(text);
    for (std::size_t offset = 0; ordinary && offset < text.size();) {
        const Utf8Character read = decodedAt(text, offset);
        ordinary = isPlainlyOrdinary(read.codePoint);
        offset += read.length;
    }
    if (ordinary)
        require(shown == text, "visibleText changes ordinary text");
}

void checkHexParse(const std::string_view text)
{
    const HexParseResult parsed = parseHexText(text);
    require(parsed.colour.has_value() == parsed.offendingCharacter.empty(),
            "parse gives both or neither of a colour and an offending character");

    // The first six characters, right-aligned behind zeros, read one at a time.
    const std::string_view looked = leadingCharacters(text, 6);
    // F0 becomes 0000F0, so the channels are 0, 0 and 240. The padding is made of valid digits and
    // can never be the offending character.
    std::u32string digits(6 - characterCount(looked), U'0');
    for (std::size_t offset = 0; offset < looked.size();) {
        const Utf8Character read = decodedAt(looked, offset);
        digits += read.codePoint;
        offset += read.length;
    }
    int channels[3] {};
    for (std::size_t position = 0; position < digits.size(); ++position) {
        const char32_t c = digits[position];
        // -1 means no digit. Setting bit 0x20 folds A to F onto a to f, and no other characters
        // land in that range.
        int value = -1;
        if (c >= U'0' && c <= U'9')
            value = static_cast<int>(c - U'0');
        else if ((c | 0x20) >= U'a' && (c | 0x20) <= U'f')
            value = static_cast<int>((c | 0x20) - U'a') + 10;
        if (value < 0) {
            require(!parsed.colour, "parse accepts a character that is not a hex digit");
            require(parsed.offendingCharacter == utf8Encoded(upperCased(c)),
                    "parse reports the wrong offending character");
            // A malformed byte was read as U+FFFD, so the report must be a well-formed character
            // even then, not the raw byte.
            const Utf8Character offending = decodedAt(parsed.offendingCharacter, 0);
            require(offending.valid && offending.length == parsed.offendingCharacter.size(),
                    "the offending character is not exactly one valid character");
            return;
        }
        channels[position / 2] = channels[position / 2] * 16 + value;
    }
    require(parsed.colour.has_value(), "parse rejects six hex digits");
    const Rgb expected {static_cast<ChannelValue>(channels[0]),
                        static_cast<ChannelValue>(channels[1]),
                        static_cast<ChannelValue>(channels[2])};
    require(*parsed.colour == expected, "parse reads the wrong channels");
    require(parseHexText(hexText(expected)).colour == expected, "hexText does not parse back");
}

void checkRounding(const double number)
{
    const double rounded = std::nearbyint(number);
    // These have no distance to measure, since infinity minus infinity is NaN; and NaN equals
    // nothing, itself included, so it needs its own test.
    if (!std::isfinite(number)) {
        require(std::isnan(number) ? std::isnan(rounded) : rounded == number,
                "rounding changes an infinity or NaN");
        return;
    }
    require(rounded == std::trunc(rounded), "rounding gives a fraction");
    const double distance = std::fabs(number - rounded);
    require(distance <= 0.5, "rounding goes to a farther whole number");
    // In the default rounding mode 2.5 gives 2 and 3.5 gives 4.
    if (distance == 0.5)
        require(std::fmod(rounded, 2.0) == 0.0, "a half goes to the odd neighbour");
    if (rounded >= 0 && rounded <= 255) {
        const std::string pair = hexPair(number);
        // A lone pair is padded on the left, 7F to 00007F, so its value comes back in blue.
        const std::optional<Rgb> back = parseHexText(pair).colour;
        require(pair.size() == 2 && back && back->blue == rounded,
                "hexPair is not the rounded channel");
    }
}

void checkNumber(const std::string_view text)
{
    // Takes the text with its blanks, while the grammar below sees it without them, so
    // numberValue() must itself pass over blanks at the ends. Rounding is checked before the
    // length limit and so covers long numbers too.
    const std::optional<double> value = numberValue(text);
    if (value)
        checkRounding(*value);

    // The regular expression engine recurses per character; short texts show every shape anyway.
    const std::string_view number = withoutBlanks(text);
    if (number.size() > 48)
        return;
    // Takes 5. and .5 and 1e3, but not a lone point, 1e or empty text.
    static const std::regex grammar(R"([+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?[0-9]+)?)");
    const bool grammatical = std::regex_match(number.begin(), number.end(), grammar);
    require(grammatical == value.has_value(), "numberValue disagrees with the number grammar");
    if (!grammatical)
        return;

    // strtod follows the current locale's decimal point; the C locale fixes it as a full stop
    // whatever the process has set.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t {});
    const std::string terminated(number);
    char *end = nullptr;
    const double reference = strtod_l(terminated.c_str(), &end, cLocale);
    require(end == terminated.c_str() + terminated.size(), "strtod stops inside a number");
    // Checked apart from the value because -0 and 0 compare equal.
    require(std::signbit(reference) == std::signbit(*value), "numberValue has the wrong sign");
    // Zero and subnormal results take the other branch: 1e-310 may be read as its exact value or
    // as 0, while 1e999 must be infinite in both.
    if (std::isinf(reference) || std::isnormal(reference))
        require(*value == reference, "numberValue differs from strtod");
    else
        require(*value == 0 || *value == reference, "numberValue misreads a tiny number");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, const std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);

    checkCharacters(text);
    checkVisibleText(text);
    checkHexParse(text);
    // Parsed again without its blanks, because a blank among the first six characters is itself an
    // offending character and would hide the digits after it.
    checkHexParse(trimmed(text));
    checkNumber(text);

    require(trimmed(text) == withoutBlanks(text),
            "trimmed removes more or less than the blanks at the ends");

    // The same bytes taken as a double reach NaNs, infinities and extreme exponents that text
    // seldom spells; copying them avoids an unaligned read.
    if (size >= sizeof(double)) {
        double number = 0;
        std::memcpy(&number, data, sizeof number);
        checkRounding(number);
    }
    return 0;
}
