// SPDX-FileCopyrightText: 2026 The Pavonne developers
// SPDX-License-Identifier: MIT

#pragma once

#include <array>
#include <string>
#include <string_view>

#include "mixerview.h"

// The message line is the bold-capable "Message:" label plus the box that shows the text.
enum class MessageStyle {
    Cleared, // empty text, black label, not bold
    Error, // the error text, red bold label
    Notice, // a confirmation, black label, weight left as it was
};

// Cleared and Notice also take back what an error told assistive technology.
void showMessage(MixerView &view, MessageStyle style, std::string_view text = {});
// The Error style, announced to assistive technology and told with the field that holds the entry.
void showError(MixerView &view, TextField invalidField, std::string_view text);

// Every text the message line shows. The leading blanks are part of the texts: the line has always
// shown them so, and Copy's and Cut's confirmations differ by one blank on purpose. "Hexidecimal"
// is spelt as the program has always spelt it: users, their scripts and screen readers' word lists
// match these exact texts, so it is not to be corrected.
namespace MessageText {

inline constexpr std::string_view copied = "         Hexidecimal value copied to clipboard.";
inline constexpr std::string_view cut = "          Hexidecimal value copied to clipboard.";
inline constexpr std::string_view pasted = "   Clipboard contents pasted as hexidecimal value.";
// The clipboard stayed another program's, or its owner did not answer: nothing changed.
inline constexpr std::string_view notCopied = "   Clipboard kept by another program; not copied.";
inline constexpr std::string_view noAnswer = "   Clipboard did not answer; nothing was pasted.";

inline constexpr std::array<std::string_view, 3> outOfRange {
    "  Specified Red value must be between 0 and 255!",
    " Specified Green value must be between 0 and 255!",
    " Specified Blue value must be between 0 and 255!",
};

// The character is quoted as it can be shown on one line.
std::string invalidHexCharacter(std::string_view character);
// The field's text is quoted as it can be shown on one line.
std::string invalidNumber(std::string_view fieldText);

} // namespace MessageText
