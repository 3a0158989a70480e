// SPDX-FileCopyrightText: 2026 The Pavonne developers
// SPDX-License-Identifier: MIT

#include "mixercontroller.h"

#include <array>
#include <chrono>
#include <cmath>
#include <optional>
#include <string>

#include "clipboard.h"
#include "messageline.h"

namespace {

constexpr int spaceKeyCode = 32;

// How long Paste waits for the clipboard's owner. A program that is alive answers within a few
// milliseconds, even for a large text on a remote display; a second is about as long as a user
// waits for a command without losing the thread, and long enough that a busy owner is not
// mistaken for a stuck one.
constexpr std::chrono::milliseconds pasteAnswerBound {1000};
// How long Copy and Cut watch their claim of the clipboard. A program that takes the clipboard
// back the moment it loses it does so within a few milliseconds; later, a new owner is another
// program's own Copy.
constexpr std::chrono::milliseconds claimWatchBound {1000};

constexpr std::array<ColourChannel, 3> channels {ColourChannel::Red, ColourChannel::Green,
                                                 ColourChannel::Blue};

// The order in which a field looks at the others for blanks.
constexpr std::array<ColourChannel, 2> neighboursOf(const ColourChannel channel)
{
    switch (channel) {
    case ColourChannel::Red:
        return {ColourChannel::Green, ColourChannel::Blue};
    case ColourChannel::Green:
        return {ColourChannel::Red, ColourChannel::Blue};
    case ColourChannel::Blue:
        break;
    }
    return {ColourChannel::Green, ColourChannel::Red};
}

// Red and green are compared unrounded at the top and rounded at the bottom; blue is rounded
// before both comparisons.
bool inRange(const ColourChannel channel, const double number)
{
    const double rounded = std::nearbyint(number);
    const double top = channel == ColourChannel::Blue ? rounded : number;
    return top <= 255 && rounded >= 0;
}

// Holds a guard flag away from its resting value for the length of a scope, so that no way out of
// the scope can leave it set.
class FlagScope {
public:
    FlagScope(bool &flag, const bool during) : m_flag(flag), m_during(during) { m_flag = during; }
    ~FlagScope() { m_flag = !m_during; }
    FlagScope(const FlagScope &) = delete;
    FlagScope &operator=(const FlagScope &) = delete;

private:
    bool &m_flag;
    bool m_during;
};

} // namespace

MixerController::MixerController(MixerView &view) : m_view(view) { }

void MixerController::load()
{
    m_view.setSwatchColour(black);
    m_scrollSyncOn = true;
    m_fieldsUpdating = false;
}

void MixerController::scrollChanged()
{
    if (!m_scrollSyncOn)
        return;
    dropWaitingPaste();
    const FlagScope updating(m_fieldsUpdating, true);
    const Rgb colour {m_view.scrollValue(ColourChannel::Red),
                      m_view.scrollValue(ColourChannel::Green),
                      m_view.scrollValue(ColourChannel::Blue)};
    m_view.setSwatchColour(swatchColour(colour));
    writeDecimalFields(colour);
    m_view.setFieldText(TextField::Hex, hexText(colour));
    showMessage(m_view, MessageStyle::Cleared);
}

void MixerController::hexChanged()
{
    if (m_fieldsUpdating)
        return;
    dropWaitingPaste();
    // Writing the trimmed text back runs this once more, nested, when trimming changed it.
    const std::string text = trimmed(m_view.fieldText(TextField::Hex));
    m_view.setFieldText(TextField::Hex, text);

    const HexParseResult parsed = parseHexText(text);
    if (!parsed.colour) {
        showError(m_view, TextField::Hex,
                  MessageText::invalidHexCharacter(parsed.offendingCharacter));
        return;
    }
    const Rgb colour = *parsed.colour;
    moveScrollBars(colour);
    {
        const FlagScope updating(m_fieldsUpdating, true);
        writeDecimalFields(colour);
    }
    m_view.setSwatchColour(swatchColour(colour));
    showMessage(m_view, MessageStyle::Cleared);
}

void MixerController::decimalChanged(const ColourChannel channel)
{
    if (m_fieldsUpdating)
        return;
    dropWaitingPaste();
    const TextField own = decimalField(channel);
    m_view.setFieldText(own, trimmed(m_view.fieldText(own)));

    // Each "0" written here runs this path for that field before the loop goes on.
    for (const ColourChannel neighbour : neighboursOf(channel)) {
        if (trimmed(m_view.fieldText(decimalField(neighbour))).empty())
            m_view.setFieldText(decimalField(neighbour), "0");
    }
    // Read again: a nested run may have filled this field with "0" too.
    if (trimmed(m_view.fieldText(own)).empty())
        return;

    std::array<double, 3> numbers {};
    for (const ColourChannel checked : channels) {
        const std::string text = m_view.fieldText(decimalField(checked));
        const std::optional<double> number = numberValue(text);
        if (!number) {
            showError(m_view, decimalField(checked), MessageText::invalidNumber(text));
            return;
        }
        numbers[static_cast<std::size_t>(checked)] = *number;
    }
    for (const ColourChannel checked : channels) {
        if (!inRange(checked, numbers[static_cast<std::size_t>(checked)])) {
            showError(m_view, decimalField(checked),
                      MessageText::outOfRange[static_cast<std::size_t>(checked)]);
            return;
        }
    }

    const Rgb colour {static_cast<ChannelValue>(std::nearbyint(numbers[0])),
                      static_cast<ChannelValue>(std::nearbyint(numbers[1])),
                      static_cast<ChannelValue>(std::nearbyint(numbers[2]))};
    moveScrollBars(colour);
    m_view.setSwatchColour(swatchColour(colour));
    // No guard here on purpose: when the hex text changes, the hex path runs inside this write and
    // rewrites the decimal fields in their plain form.
    m_view.setFieldText(TextField::Hex, hexText(colour));
    showMessage(m_view, MessageStyle::Cleared);
}

void MixerController::windowShown()
{
    m_view.focusField(TextField::Red);
    m_view.selectAllFieldText(TextField::Red);
}

void MixerController::fieldFocused(const TextField field)
{
    m_view.selectAllFieldText(field);
}

void MixerController::fieldKeyReleased(const TextField field, const int keyCode,
                                       const bool autoRepeat)
{
    // Selecting at a repeat's release would let the next repeated blank replace the whole text.
    if (isDecimalField(field) && keyCode == spaceKeyCode && !autoRepeat)
        m_view.selectAllFieldText(field);
}

void MixerController::copyHex(Clipboard &clipboard)
{
    if (placeHexOnClipboard(clipboard, false))
        showMessage(m_view, MessageStyle::Notice, MessageText::copied);
}

void MixerController::cutHex(Clipboard &clipboard)
{
    // The field is emptied only once its text is on the clipboard, and gets it back if the
    // clipboard is taken away before anyone read it.
    if (!placeHexOnClipboard(clipboard, true))
        return;
    m_view.setFieldText(TextField::Hex, {});
    showMessage(m_view, MessageStyle::Notice, MessageText::cut);
}

void MixerController::pasteHex(Clipboard &clipboard)
{
    const std::uint64_t paste = ++m_pastes;
    m_waitingPaste = paste;
    clipboard.readText(
        fieldLimit(TextField::Hex), pasteAnswerBound,
        [this, paste](const ClipboardReading &reading) { pasteAnswered(paste, reading); });
}

void MixerController::pasteAnswered(const std::uint64_t paste, const ClipboardReading &reading)
{
    if (paste != m_waitingPaste)
        return;
    m_waitingPaste = 0;
    // A clipboard that could not be read is not an empty one: the colour stays as it is.
    if (!reading.answered) {
        showMessage(m_view, MessageStyle::Error, MessageText::noAnswer);
        return;
    }
    showMessage(m_view, MessageStyle::Notice, MessageText::pasted);
    // The field keeps its first six characters; the hex path, when it runs inside this write,
    // replaces the confirmation with its own outcome.
    m_view.setFieldText(TextField::Hex, reading.text);
    m_view.focusField(TextField::Hex);
    m_view.selectAllFieldText(TextField::Hex);
}

// In one step: clearing first would leave the clipboard without an owner for a moment, which a
// bridge to another display system takes. False, with the message shown, when the clipboard stayed
// another program's.
bool MixerController::placeHexOnClipboard(Clipboard &clipboard, const bool cut)
{
    dropWaitingPaste();
    const std::string text = m_view.fieldText(TextField::Hex);
    const std::uint64_t claim = ++m_claims;
    if (clipboard.setText(text, claimWatchBound,
                          [this, claim, cut, text] { claimLost(claim, cut, text); }))
        return true;
    showMessage(m_view, MessageStyle::Error, MessageText::notCopied);
    return false;
}

// The text never reached another program. A field the user has typed into since keeps what was
// typed; the message still says the value was not copied.
void MixerController::claimLost(const std::uint64_t claim, const bool cut, const std::string &text)
{
    if (claim != m_claims)
        return;
    if (cut && m_view.fieldText(TextField::Hex).empty())
        m_view.setFieldText(TextField::Hex, text);
    showMessage(m_view, MessageStyle::Error, MessageText::notCopied);
}

void MixerController::moveScrollBars(const Rgb colour)
{
    // The scroll bars' own notifications must not echo the colour back into the fields.
    const FlagScope syncOff(m_scrollSyncOn, false);
    m_view.setScrollValue(ColourChannel::Red, colour.red);
    m_view.setScrollValue(ColourChannel::Green, colour.green);
    m_view.setScrollValue(ColourChannel::Blue, colour.blue);
}

void MixerController::writeDecimalFields(const Rgb colour)
{
    m_view.setFieldText(TextField::Red, decimalText(colour.red));
    m_view.setFieldText(TextField::Green, decimalText(colour.green));
    m_view.setFieldText(TextField::Blue, decimalText(colour.blue));
}
