// SPDX-FileCopyrightText: 2026 The Pavonne developers
// SPDX-License-Identifier: MIT

#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "colourconversions.h"

enum class ColourChannel { Red, Green, Blue };

enum class TextField { Red, Green, Blue, Hex };

constexpr TextField decimalField(const ColourChannel channel)
{
    return static_cast<TextField>(channel);
}

constexpr bool isDecimalField(const TextField field)
{
    return field != TextField::Hex;
}

// Characters a field holds at most, for typing and for text set by the program alike.
constexpr std::size_t fieldLimit(const TextField field)
{
    return isDecimalField(field) ? 3 : hexTextLength;
}

// The main window's controls as the mixer sees them. Every operation acts at once on one control.
//
// Setting a scroll value or a field text raises that control's change notification synchronously,
// before the setter returns, exactly as a user's edit would, and only when the stored value really
// changes. The mixer's guard flags rely on both halves of that rule: without the second, writing a
// field's own trimmed text back into it would recurse without end.
class MixerView {
public:
    MixerView() = default;
    // An interface: copying one through a reference would slice off the implementation.
    MixerView(const MixerView &) = delete;
    MixerView &operator=(const MixerView &) = delete;
    virtual ~MixerView() = default;

    virtual ChannelValue scrollValue(ColourChannel channel) const = 0;
    virtual void setScrollValue(ColourChannel channel, ChannelValue value) = 0;

    // A text longer than the field's limit is cut to its first characters, silently.
    virtual std::string fieldText(TextField field) const = 0;
    virtual void setFieldText(TextField field, std::string_view text) = 0;

    virtual void setSwatchColour(SwatchColour colour) = 0;

    virtual void setMessageText(std::string_view text) = 0;
    virtual void setMessageLabelColour(SwatchColour colour) = 0;
    virtual void setMessageLabelBold(bool bold) = 0;

    // For assistive technology, which the message line's look does not reach. Each text is told
    // to it as it comes, without moving the focus; an empty one withdraws the last, silently.
    virtual void setErrorAnnouncement(std::string_view text) = 0;
    // Why a field's entry is invalid, told with the field while the error stands; empty otherwise.
    virtual void setFieldDescription(TextField field, std::string_view text) = 0;

    virtual void selectAllFieldText(TextField field) = 0;
    virtual void focusField(TextField field) = 0;
};
