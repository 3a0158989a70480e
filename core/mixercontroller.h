// SPDX-FileCopyrightText: 2026 The Pavonne developers
// SPDX-License-Identifier: MIT

#pragma once

#include <cstdint>
#include <string>

#include "mixerview.h"

class Clipboard;
struct ClipboardReading;

// Keeps the scroll bars, the decimal fields, the hex field and the swatch in step. It holds no
// colour of its own: each event reads what it needs from the view and writes the other controls.
class MixerController {
public:
    explicit MixerController(MixerView &view);

    // The window's start-up step: black swatch, guard flags at their resting values.
    void load();

    // The same path for each of the three scroll bars and for both of their events.
    void scrollChanged();
    void hexChanged();
    void decimalChanged(ColourChannel channel);

    // The window has just been shown: the first field takes the focus with its text selected.
    void windowShown();
    void fieldFocused(TextField field);
    // A key held down repeats as releases and presses that are not the user's own.
    void fieldKeyReleased(TextField field, int keyCode, bool autoRepeat);

    void copyHex(Clipboard &clipboard);
    void cutHex(Clipboard &clipboard);
    // Paste asks the clipboard and returns; the text is written when the answer comes, unless
    // another command or an edit has come first.
    void pasteHex(Clipboard &clipboard);

    // Between events these are always true and false.
    bool scrollSyncOn() const { return m_scrollSyncOn; }
    bool fieldsUpdating() const { return m_fieldsUpdating; }
    // A paste has asked the clipboard and its answer is still to come.
    bool pasteWaiting() const { return m_waitingPaste != 0; }

private:
    bool placeHexOnClipboard(Clipboard &clipboard, bool cut);
    void claimLost(std::uint64_t claim, bool cut, const std::string &text);
    void pasteAnswered(std::uint64_t paste, const ClipboardReading &reading);
    // A later command or edit wins over a paste still waiting for the clipboard.
    void dropWaitingPaste() { m_waitingPaste = 0; }
    void moveScrollBars(Rgb colour);
    void writeDecimalFields(Rgb colour);

    MixerView &m_view;
    bool m_scrollSyncOn = true;
    bool m_fieldsUpdating = false;
    std::uint64_t m_pastes = 0;
    std::uint64_t m_waitingPaste = 0; // the paste whose answer is still awaited; 0 for none
    std::uint64_t m_claims = 0; // the latest Copy or Cut; only its claim's loss is told
};
