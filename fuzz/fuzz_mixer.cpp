// SPDX-FileCopyrightText: 2026 The Pavonne developers
// SPDX-License-Identifier: MIT

// A user's session decoded from the input: edits in the four fields, scroll moves, Copy, Cut and
// Paste, on the fake view with a loaded controller. After every action the views must still tell
// one consistent story; the first break aborts with the action and the views printed.
//
// Input: a sequence of actions, each a letter and its arguments (field r, g, b or h; channel r, g
// or b; a number is a digit or any other byte by its value; a position is taken modulo the text):
//   t field position character        type one character (its UTF-8 bytes follow)
//   d field position                  delete the character at position
//   s field start length count bytes  replace the selection with the count bytes that follow
//   m channel value                   move a scroll bar to the value of the next byte
//   p count bytes                     paste the count bytes from the clipboard
//   c / x                             Copy / Cut
//   f field / k field code            the field takes the focus / a key is released in it
// A byte that is not one of the letters picks a choice by its value, so every input is a session.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

#include "colourconversions.h"
#include "fakeclipboard.h"
#include "fakemixerview.h"
#include "fuzzinput.h"
#include "mixercontroller.h"
#include "unicodetext.h"

namespace {

constexpr std::array<TextField, 4> fields {TextField::Red, TextField::Green, TextField::Blue,
                                           TextField::Hex};
constexpr std::array<ColourChannel, 3> channels {ColourChannel::Red, ColourChannel::Green,
                                                 ColourChannel::Blue};

// A session's actions, read from the front.
class ActionReader : public FuzzInput {
public:
    using FuzzInput::FuzzInput;

    std::size_t number()
    {
        const unsigned char c = byte();
        return c >= '0' && c <= '9' ? c - '0' : c;
    }

    std::string_view character() { return take(std::max<std::size_t>(1, nextLength())); }

private:
    std::size_t nextLength() const { return atEnd() ? 0 : characterAt(m_data, m_offset).length; }
};

struct ViewState {
    Rgb scroll;
    std::array<std::string, 4> fields;
    SwatchColour swatch = 0;
    std::string messageText;
    SwatchColour labelColour = 0;
    bool labelBold = false;

    const std::string &field(const TextField field) const
    {
        return fields[static_cast<std::size_t>(field)];
    }

    bool sameColour(const ViewState &other) const
    {
        return scroll == other.scroll && swatch == other.swatch
            && field(TextField::Hex) == other.field(TextField::Hex);
    }

    // Everything but the message line.
    bool sameControls(const ViewState &other) const
    {
        return sameColour(other) && fields == other.fields;
    }

    friend bool operator==(const ViewState &, const ViewState &) = default;
};

// Fills the state in place: its strings keep their buffers from one action to the next.
void readState(const FakeMixerView &view, ViewState &state)
{
    state.scroll = view.scrollColour();
    for (const TextField field : fields)
        state.fields[static_cast<std::size_t>(field)] = view.fieldText(field);
    state.swatch = view.swatch();
    state.messageText = view.messageText();
    state.labelColour = view.messageLabelColour();
    state.labelBold = view.messageLabelBold();
}

ViewState stateOf(const FakeMixerView &view)
{
    ViewState state;
    readState(view, state);
    return state;
}

ChannelValue channelOf(const Rgb &colour, const ColourChannel channel)
{
    switch (channel) {
    case ColourChannel::Red:
        return colour.red;
    case ColourChannel::Green:
        return colour.green;
    case ColourChannel::Blue:
        break;
    }
    return colour.blue;
}

enum class Shown { Untouched, Cleared, Error, Notice, Broken };

// Messages already found to show every character visibly. The same few dozen come back in session
// after session, and checking one takes longer than the action that showed it.
std::unordered_set<std::string> &checkedMessages()
{
    static std::unordered_set<std::string> messages;
    return messages;
}

void rememberChecked(const std::string &message)
{
    // Texts the user typed make new messages without end; the set stays small all the same.
    constexpr std::size_t mostKept = 4096;
    std::unordered_set<std::string> &messages = checkedMessages();
    if (messages.size() >= mostKept)
        messages.clear();
    messages.insert(message);
}

// The action being checked, kept in parts and put into words only when a check fails. Its texts
// point into the action's own data, which lives until the action's last check.
struct Action {
    enum class Kind { Load, Edit, Move, Paste, Copy, Cut, Focus, Key };

    Kind kind = Kind::Load;
    TextField field = TextField::Red;
    ColourChannel channel = ColourChannel::Red;
    int value = 0;
    std::string_view oldText;
    std::string_view newText;
};

std::string described(const Action &action)
{
    const std::string field(name(action.field));
    switch (action.kind) {
    case Action::Kind::Load:
        return "load";
    case Action::Kind::Edit:
        return "edit " + field + " [" + visibleText(action.oldText) + "] -> ["
            + visibleText(action.newText) + "]";
    case Action::Kind::Move:
        return "move " + std::string(name(action.channel)) + " to " + std::to_string(action.value);
    case Action::Kind::Paste:
        return "paste [" + visibleText(action.newText) + "]";
    case Action::Kind::Copy:
        return "copy";
    case Action::Kind::Cut:
        return "cut";
    case Action::Kind::Focus:
        return "focus " + field;
    case Action::Kind::Key:
        break;
    }
    return "key " + std::to_string(action.value) + " released in " + field;
}

class Session {
public:
    Session()
    {
        m_view.attach(m_controller);
        m_controller.load();
        m_initial = stateOf(m_view);
        m_states[m_afterIndex] = m_initial;
        checkAtRest(m_initial, m_initial);
    }

    void run(ActionReader &reader)
    {
        switch (reader.choice("tdsmpcxfk")) {
        case 0: {
            const TextField field = fields[reader.choice("rgbh")];
            const std::size_t position = reader.number();
            edit(field, position, 0, reader.character());
            break;
        }
        case 1: {
            const TextField field = fields[reader.choice("rgbh")];
            edit(field, reader.number(), 1, {});
            break;
        }
        case 2: {
            const TextField field = fields[reader.choice("rgbh")];
            const std::size_t start = reader.number();
            const std::size_t length = reader.number();
            edit(field, start, length, reader.take(reader.number()));
            break;
        }
        case 3: {
            const ColourChannel channel = channels[reader.choice("rgb")];
            moveScrollBar(channel, reader.byte());
            break;
        }
        case 4:
            paste(reader.take(reader.number()));
            break;
        case 5:
            copy();
            break;
        case 6:
            cut();
            break;
        case 7:
            focus(fields[reader.choice("rgbh")]);
            break;
        case 8: {
            const TextField field = fields[reader.choice("rgbh")];
            releaseKey(field, reader.byte());
            break;
        }
        }
    }

private:
    void require(const bool holds, const char *what) const
    {
        if (holds)
            return;
        const ViewState now = stateOf(m_view);
        std::fprintf(stderr, "fuzz_mixer: %s\n  after: %s\n", what, described(m_action).c_str());
        std::fprintf(stderr, "  scroll %d %d %d, swatch %06X\n", now.scroll.red, now.scroll.green,
                     now.scroll.blue, now.swatch);
        for (const TextField field : fields)
            std::fprintf(stderr, "  %s [%s]\n", std::string(name(field)).c_str(),
                         visibleText(now.field(field)).c_str());
        std::fprintf(stderr, "  message [%s], label %06X%s\n", visibleText(now.messageText).c_str(),
                     now.labelColour, now.labelBold ? " bold" : "");
        std::abort();
    }

    Shown shown(const ViewState &state) const
    {
        if (state.messageText.empty()) {
            if (state.labelColour == m_initial.labelColour && !state.labelBold)
                return Shown::Untouched;
            return state.labelColour == black && !state.labelBold ? Shown::Cleared : Shown::Broken;
        }
        if (state.labelColour == errorRed)
            return state.labelBold ? Shown::Error : Shown::Broken;
        return state.labelColour == black ? Shown::Notice : Shown::Broken;
    }

    // A user's edit of a field, held to the field's limit the way typing stops at it: only as
    // much of the insertion goes in as there is room for.
    void edit(const TextField field, std::size_t start, std::size_t length,
              const std::string_view insertion)
    {
        const std::string old = m_view.fieldText(field);
        const std::size_t count = characterCount(old);
        const std::size_t limit = fieldLimit(field);
        start %= count + 1;
        length = std::min(length, count - start);
        const std::size_t kept = count - length;
        const std::size_t room = limit > kept ? limit - kept : 0;
        const std::size_t head = leadingCharacters(old, start).size();
        const std::size_t tail = leadingCharacters(old, start + length).size();
        const std::string text = old.substr(0, head)
            + std::string(leadingCharacters(insertion, room)) + old.substr(tail);

        m_action = {Action::Kind::Edit, field, {}, 0, old, text};
        const ViewState &before = stateBefore();
        m_view.type(field, text);
        const ViewState &after = stateAfter();

        // Bytes around the edit may join into fewer characters, or split into more.
        const std::string stored(leadingCharacters(text, limit));
        if (stored == old) {
            require(after == before, "an edit that left the text as it was changed something");
        } else if (isDecimalField(field)) {
            checkDecimalEdit(field, stored, before, after);
        } else {
            checkHexEntry(stored, before, after);
        }
        checkAtRest(before, after);
    }

    void checkDecimalEdit(const TextField field, const std::string &stored, const ViewState &before,
                          const ViewState &after)
    {
        // What the fields hold once the run has trimmed its own field and put "0" into the blank
        // ones: a blank neighbour's own run fills this field too.
        ViewState &entered = m_entered;
        entered = before;
        std::string &own = entered.fields[static_cast<std::size_t>(field)];
        own = trimmed(stored);
        bool filled = false;
        for (const ColourChannel channel : channels) {
            std::string &text = entered.fields[static_cast<std::size_t>(decimalField(channel))];
            if (decimalField(channel) != field && text.empty()) {
                text = "0";
                filled = true;
            }
        }
        if (own.empty() && !filled) {
            // The run stops at the blank own field and touches nothing, message line included.
            require(after == entered, "emptying a decimal field changed something else");
            m_blankField = field;
            return;
        }
        if (own.empty())
            own = "0";

        const DecimalReading reading = readDecimals(entered);
        if (reading.problem) {
            require(shown(after) == Shown::Error, "an invalid decimal entry was not reported");
            require(after.messageText.ends_with(*reading.problem),
                    "the message names another problem than the first");
            require(after.sameControls(entered),
                    "an invalid decimal entry changed more than the blank and trimmed fields");
            return;
        }
        require(shown(after) == Shown::Cleared, "a valid decimal entry did not clear the message");
        require(after.scroll == reading.colour, "the scroll bars do not show the rounded entry");
        const bool hexRewritten = after.field(TextField::Hex) != before.field(TextField::Hex);
        for (const ColourChannel channel : channels) {
            const TextField shownIn = decimalField(channel);
            require(after.field(shownIn)
                        == (hexRewritten ? decimalText(channelOf(reading.colour, channel))
                                         : entered.field(shownIn)),
                    "a decimal field is in plain form exactly when the hex text changed: not so");
        }
    }

    // Typing in the hex field and pasting into it both come here once the field's text changed.
    void checkHexEntry(const std::string &stored, const ViewState &before, const ViewState &after)
    {
        const std::string text = trimmed(stored);
        require(after.field(TextField::Hex) == text,
                "the hex field does not hold the trimmed entry");
        const HexParseResult parsed = parseHexText(text);
        if (!parsed.colour) {
            require(shown(after) == Shown::Error, "an invalid hex entry was not reported");
            require(after.scroll == before.scroll && after.swatch == before.swatch
                        && after.fields[0] == before.fields[0]
                        && after.fields[1] == before.fields[1]
                        && after.fields[2] == before.fields[2],
                    "an invalid hex entry changed the colour");
            const std::string quoted = "'" + visibleText(parsed.offendingCharacter) + "'";
            require(after.messageText.find(quoted) != std::string::npos,
                    "the message does not name the offending character");
            return;
        }
        require(shown(after) == Shown::Cleared, "a valid hex entry did not clear the message line");
        require(after.scroll == *parsed.colour, "the scroll bars do not follow the hex entry");
        for (const ColourChannel channel : channels) {
            require(after.field(decimalField(channel))
                        == decimalText(channelOf(*parsed.colour, channel)),
                    "a decimal field does not follow the hex entry");
        }
    }

    void moveScrollBar(const ColourChannel channel, const int value)
    {
        m_action = {Action::Kind::Move, {}, channel, value, {}, {}};
        const ViewState &before = stateBefore();
        m_view.moveScrollBar(channel, value);
        const ViewState &after = stateAfter();

        if (channelOf(before.scroll, channel) == value) {
            require(after == before, "a scroll bar left where it was changed something");
        } else {
            require(channelOf(after.scroll, channel) == value, "the scroll bar is not where moved");
            require(after.field(TextField::Hex) == hexText(after.scroll),
                    "the hex field does not follow the scroll bar");
            for (const ColourChannel other : channels) {
                require(channel == other
                            || channelOf(after.scroll, other) == channelOf(before.scroll, other),
                        "moving one scroll bar moved another");
                require(after.field(decimalField(other))
                            == decimalText(channelOf(after.scroll, other)),
                        "a decimal field does not follow the scroll bar");
            }
            require(shown(after) == Shown::Cleared, "a scroll move did not clear the message line");
        }
        checkAtRest(before, after);
    }

    void paste(const std::string_view text)
    {
        m_action = {Action::Kind::Paste, {}, {}, 0, {}, text};
        m_clipboard.setText(text, {}, {});
        const ViewState &before = stateBefore();
        m_controller.pasteHex(m_clipboard);
        const ViewState &after = stateAfter();

        const std::string stored(leadingCharacters(text, fieldLimit(TextField::Hex)));
        if (stored == before.field(TextField::Hex)) {
            require(after.sameControls(before) && shown(after) == Shown::Notice
                        && after.labelBold == before.labelBold,
                    "pasting the text the field holds did more than confirm");
        } else {
            checkHexEntry(stored, before, after);
        }
        require(m_view.focusedField() == TextField::Hex && m_view.isAllSelected(TextField::Hex),
                "the pasted text is not selected in the hex field");
        checkAtRest(before, after);
    }

    void copy()
    {
        m_action = {Action::Kind::Copy, {}, {}, 0, {}, {}};
        const ViewState &before = stateBefore();
        m_controller.copyHex(m_clipboard);
        const ViewState &after = stateAfter();

        require(m_clipboard.contents == before.field(TextField::Hex),
                "the clipboard does not hold the hex text");
        require(after.sameControls(before) && shown(after) == Shown::Notice
                    && after.labelBold == before.labelBold,
                "copying did more than confirm");
        checkAtRest(before, after);
    }

    void cut()
    {
        m_action = {Action::Kind::Cut, {}, {}, 0, {}, {}};
        const ViewState &before = stateBefore();
        m_controller.cutHex(m_clipboard);
        const ViewState &after = stateAfter();

        require(m_clipboard.contents == before.field(TextField::Hex),
                "the clipboard does not hold the hex text");
        require(after.field(TextField::Hex).empty(), "the hex field is not empty after Cut");
        require(shown(after) == Shown::Notice, "Cut did not confirm");
        if (before.field(TextField::Hex).empty()) {
            require(after.sameControls(before) && after.labelBold == before.labelBold,
                    "cutting an empty hex field changed something");
        } else {
            require(after.scroll == Rgb {} && !after.labelBold && after.field(TextField::Red) == "0"
                        && after.field(TextField::Green) == "0"
                        && after.field(TextField::Blue) == "0",
                    "Cut did not go to black");
        }
        checkAtRest(before, after);
    }

    void focus(const TextField field)
    {
        m_action = {Action::Kind::Focus, field, {}, 0, {}, {}};
        const ViewState &before = stateBefore();
        m_controller.fieldFocused(field);
        const ViewState &after = stateAfter();
        require(after == before, "taking the focus changed something");
        require(m_view.isAllSelected(field), "a field took the focus without its text selected");
        checkAtRest(before, after);
    }

    void releaseKey(const TextField field, const int keyCode)
    {
        m_action = {Action::Kind::Key, field, {}, keyCode, {}, {}};
        const ViewState &before = stateBefore();
        m_controller.fieldKeyReleased(field, keyCode, false);
        const ViewState &after = stateAfter();
        require(after == before, "releasing a key changed something");
        if (isDecimalField(field) && keyCode == ' ')
            require(m_view.isAllSelected(field), "a space in a decimal field left it unselected");
        checkAtRest(before, after);
    }

    // The first problem among the decimal fields, as the end of its message reads: any text that is
    // not a number, red to blue, comes before any number out of range. Red and green may not
    // exceed 255 even by a fraction; blue is rounded first.
    struct DecimalReading {
        std::optional<std::string> problem;
        Rgb colour;
    };

    static DecimalReading readDecimals(const ViewState &state)
    {
        std::array<double, 3> numbers {};
        for (const ColourChannel channel : channels) {
            const std::string &text = state.field(decimalField(channel));
            const std::optional<double> number = numberValue(text);
            if (!number)
                return {visibleText(text) + " is not a valid number.", {}};
            numbers[static_cast<std::size_t>(channel)] = *number;
        }
        constexpr std::array<const char *, 3> names {"Red", "Green", "Blue"};
        std::array<ChannelValue, 3> rounded {};
        for (const ColourChannel channel : channels) {
            const std::size_t index = static_cast<std::size_t>(channel);
            const double whole = std::nearbyint(numbers[index]);
            const double top = channel == ColourChannel::Blue ? whole : numbers[index];
            if (top > 255 || whole < 0) {
                return {std::string("Specified ") + names[index]
                            + " value must be between 0 and 255!",
                        {}};
            }
            rounded[index] = static_cast<ChannelValue>(whole);
        }
        return {std::nullopt, {rounded[0], rounded[1], rounded[2]}};
    }

    bool decimalAgrees(const ViewState &state, const ColourChannel channel) const
    {
        const std::optional<double> number = numberValue(state.field(decimalField(channel)));
        return number && std::nearbyint(*number) == channelOf(state.scroll, channel);
    }

    // The views change only inside an action, so what the last one left is where this one starts.
    const ViewState &stateBefore()
    {
        m_afterIndex ^= 1;
        return m_states[m_afterIndex ^ 1];
    }

    const ViewState &stateAfter()
    {
        ViewState &state = m_states[m_afterIndex];
        readState(m_view, state);
        return state;
    }

    // What holds between any two events, whatever came before; now is the views as they are.
    void checkAtRest(const ViewState &before, const ViewState &now)
    {
        require(m_controller.scrollSyncOn() && !m_controller.fieldsUpdating(),
                "a guard flag is left set");
        require(m_view.nestingDepth() == 0, "a notification is still running");
        require(m_view.deepestNesting() <= deepestPossibleNesting, "notifications nest too deep");

        const Shown outcome = shown(now);
        require(outcome != Shown::Broken, "the message line is in no style");
        require(outcome != Shown::Untouched || now.sameColour(m_initial),
                "the message line was never set, yet the colour changed");
        if (!checkedMessages().contains(now.messageText)) {
            require(visibleText(now.messageText) == now.messageText,
                    "the message shows a control or format character as it is");
            rememberChecked(now.messageText);
        }
        require(now.swatch == swatchColour(now.scroll), "the swatch does not show the scroll bars");
        if (now.field(TextField::Hex) != m_parsedHex) {
            m_parsedHex = now.field(TextField::Hex);
            m_hexColour = parseHexText(m_parsedHex).colour;
        }
        const std::optional<Rgb> hexColour = m_hexColour;
        require(!hexColour || *hexColour == now.scroll,
                "the hex field reads as another colour than the scroll bars");
        for (const std::string &text : now.fields)
            require(text.empty() || (text.front() != ' ' && text.back() != ' '),
                    "a field keeps blanks at an end");

        // At most one decimal field is blank: the one the user emptied last, untouched since.
        if (m_blankField && !now.field(*m_blankField).empty())
            m_blankField.reset();
        for (const ColourChannel channel : channels) {
            require(!now.field(decimalField(channel)).empty()
                        || m_blankField == decimalField(channel),
                    "a decimal field is blank that the user did not empty");
        }

        // The views must agree whenever the message line is Cleared or was never set: only a path
        // that applied a colour clears it, and only an emptied own field or an action that changed
        // nothing leaves it as it was. A Notice, or an Error still showing from an earlier action,
        // promises nothing beyond an unchanged colour. Agreement is after rounding, as 2.5 stays
        // in its field while the channel is 2; the field just emptied holds no number to compare.
        if (outcome == Shown::Error)
            require(now.scroll == before.scroll && now.swatch == before.swatch,
                    "an error outcome changed the colour");
        if (outcome == Shown::Cleared || outcome == Shown::Untouched) {
            require(hexColour.has_value(), "a cleared message line over an invalid hex text");
            for (const ColourChannel channel : channels) {
                require(m_blankField == decimalField(channel) || decimalAgrees(now, channel),
                        "a cleared message line over a decimal field that disagrees");
            }
        }
    }

    FakeMixerView m_view {FakeMixerView::WriteLog::Off};
    MixerController m_controller {m_view};
    FakeClipboard m_clipboard;
    ViewState m_initial;
    // The views before and after the running action, which take turns; kept for their buffers.
    std::array<ViewState, 2> m_states;
    std::size_t m_afterIndex = 0;
    ViewState m_entered;
    std::optional<TextField> m_blankField;
    Action m_action;
    // The last hex text read and its colour: most actions leave the hex field as it was.
    std::string m_parsedHex;
    std::optional<Rgb> m_hexColour = parseHexText(m_parsedHex).colour;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, const std::size_t size)
{
    ActionReader reader(std::string_view(reinterpret_cast<const char *>(data), size));
    Session session;
    while (!reader.atEnd())
        session.run(reader);
    return 0;
}
