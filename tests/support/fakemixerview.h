// SPDX-FileCopyrightText: 2026 The Pavonne developers
// SPDX-License-Identifier: MIT

#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "mixerview.h"

class MixerController;

// The deepest the notifications can nest. At rest at most one decimal field is blank (the one
// the user last emptied). Making another one blank with a typed blank then nests: the user's
// edit (1), its own trimmed rewrite (2), "0" into the blank neighbour (3), whose run puts "0"
// back into the field being edited (4), whose run moves the scroll bars and writes the hex
// field (5), whose run rewrites a decimal field such as 05 into its plain form (6). Every
// other write on the way is guarded and goes no deeper.
constexpr int deepestPossibleNesting = 6;

// Stands in for the main window's controls with the same re-entrancy contract: a write stores the
// value (a text cut to the field's limit, a scroll value held to 0..255) and, only when it really
// changed, runs that control's change notification before returning. It remembers what it was last
// told to show, and keeps a log of writes for the tests where the order of effects matters.
class FakeMixerView : public MixerView {
public:
    // Building the log costs more than the controller's work, so a fuzz session, which never
    // reads it, goes without.
    enum class WriteLog { Kept, Off };

    explicit FakeMixerView(WriteLog writeLog = WriteLog::Kept);

    // Notifications go to this controller, as the window's event wiring does.
    void attach(MixerController &controller) { m_controller = &controller; }

    // A user's edit: the field's text becomes text, then its change notification runs.
    void type(TextField field, std::string_view text) { setFieldText(field, text); }
    void moveScrollBar(ColourChannel channel, int value);

    ChannelValue scrollValue(ColourChannel channel) const override;
    void setScrollValue(ColourChannel channel, ChannelValue value) override;
    std::string fieldText(TextField field) const override;
    void setFieldText(TextField field, std::string_view text) override;
    void setSwatchColour(SwatchColour colour) override;
    void setMessageText(std::string_view text) override;
    void setMessageLabelColour(SwatchColour colour) override;
    void setMessageLabelBold(bool bold) override;
    void setErrorAnnouncement(std::string_view text) override;
    void setFieldDescription(TextField field, std::string_view text) override;
    void selectAllFieldText(TextField field) override;
    void focusField(TextField field) override;

    Rgb scrollColour() const;
    SwatchColour swatch() const { return m_swatch; }
    const std::string &messageText() const { return m_messageText; }
    SwatchColour messageLabelColour() const { return m_messageLabelColour; }
    bool messageLabelBold() const { return m_messageLabelBold; }
    // Every text announced, in order, while the write log is kept; an empty entry is a withdrawal.
    const std::vector<std::string> &announcements() const { return m_announcements; }
    const std::string &fieldDescription(TextField field) const
    {
        return m_fieldDescriptions[static_cast<std::size_t>(field)];
    }
    bool isAllSelected(TextField field) const;
    TextField focusedField() const { return m_focusedField; }

    // Notifications running inside one another right now, and the most there ever were.
    int nestingDepth() const { return m_depth; }
    int deepestNesting() const { return m_deepest; }

    std::vector<std::string> log;

private:
    void notifyScroll();
    void notifyField(TextField field);

    MixerController *m_controller = nullptr;
    bool m_logKept = true;
    std::array<ChannelValue, 3> m_scroll {};
    std::array<std::string, 4> m_fields {"0", "0", "0", "000000"};
    // Length, in characters, of the selection that starts at the front of each field.
    std::array<std::size_t, 4> m_selectionLength {};
    SwatchColour m_swatch = 0x00FFFFFF;
    std::string m_messageText;
    // The label starts in the window's default colour and weight, which no style sets.
    SwatchColour m_messageLabelColour = 0x00123456;
    bool m_messageLabelBold = false;
    std::vector<std::string> m_announcements;
    std::array<std::string, 4> m_fieldDescriptions;
    TextField m_focusedField = TextField::Red;
    int m_depth = 0;
    int m_deepest = 0;
};

std::string_view name(ColourChannel channel);
std::string_view name(TextField field);
