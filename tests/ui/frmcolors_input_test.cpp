// SPDX-FileCopyrightText: 2026 The Pavonne developers
// SPDX-License-Identifier: MIT

// The main window under the keyboard and the mouse: typing reaches the mixer and its outcome shows,
// the focus walks the four fields selecting each, the space bar selects, the clipboard shortcuts
// run the window's commands from every field, menus close cleanly, and messages show what was
// typed as plain text.

#include <memory>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QTest>
#include <QWindow>

#include "frmcolors.h"
#include "mixerwindow.h"

namespace {

// The tests compare messages whole, so the spelling and the padding count. The copy text has nine
// spaces after the bracket and the cut text ten, and that one space is how a test tells which of
// the two commands ran.
const auto copyConfirmation = QStringLiteral("[         Hexidecimal value copied to clipboard.]");
const auto cutConfirmation = QStringLiteral("[          Hexidecimal value copied to clipboard.]");
const auto pasteConfirmation =
    QStringLiteral("[   Clipboard contents pasted as hexidecimal value.]");

} // namespace

// The base class supplies m_window and the helpers for typing and for expected texts. Qt Test runs
// the private slots as tests and takes the rows for each from the slot of the same name ending in
// _data, so the two names must change together.
class FrmColorsInputTest : public MixerWindowTest {
    Q_OBJECT

private slots:

    void typingShowsTheColourOrTheError_data();
    void typingShowsTheColourOrTheError();
    void errorShowsInRedBoldUntilTheNextValidKey();

    void firstShowingFocusesTxtRedWithItsTextSelected();
    void tabWalksTheFourFieldsSelectingEach_data();
    void tabWalksTheFourFieldsSelectingEach();
    void clickIntoAFieldSelectsItsWholeText_data();
    void clickIntoAFieldSelectsItsWholeText();
    void pasteMovesTheFocusToTheHexFieldWithItsTextSelected_data();
    void pasteMovesTheFocusToTheHexFieldWithItsTextSelected();
    void spaceBarSelectsADecimalFieldsText_data();
    void spaceBarSelectsADecimalFieldsText();

    void clipboardShortcutsRunTheWindowsCommandsFromEveryField_data();
    void clipboardShortcutsRunTheWindowsCommandsFromEveryField();
    void menusCarryTheCommandsWithTheirCaptionsAndShortcuts_data();
    void menusCarryTheCommandsWithTheirCaptionsAndShortcuts();
    void menusLeaveNothingBehindWhenTheyClose_data();
    void menusLeaveNothingBehindWhenTheyClose();

    void pastedControlCharactersShowByNameOnOneLine_data();
    void pastedControlCharactersShowByNameOnOneLine();

private:
    // Gives the field the focus as a user's Tab would, and lets the arrival's selection happen.
    void focus(QLineEdit *field) const;
};

// Works by making the focus really arrive: it leaves the field first if need be, enters it with
// the Tab reason, then runs the pending events. The closing check returns from this helper alone,
// so after a failure the calling test is marked failed but its remaining lines still run.
void FrmColorsInputTest::focus(QLineEdit *field) const
{
    // Setting the focus on a widget that already has it sends no focus-in event, so nothing would
    // be selected. The detour through a scroll bar makes the next call a true arrival.
    if (field->hasFocus())
        m_window->scrollBar("scrollRed")->setFocus(Qt::MouseFocusReason);
    field->setFocus(Qt::TabFocusReason);
    // The selection is queued behind the arrival; a real event loop runs it before the next key.
    QCoreApplication::processEvents();
    // An empty field passes too, since its selection and its text are both empty.
    QCOMPARE(field->selectedText(), field->text());
}

// Each row gives a starting colour, the keys typed into one field, and the whole state expected
// afterwards: scroll bars, fields, hex text and colour caption in one string, then the message and
// its style.
void FrmColorsInputTest::typingShowsTheColourOrTheError_data()
{
    QTest::addColumn<QString>("start"); // the colour as hex, set with the scroll bars
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("atTheEnd"); // types after the text instead of over it
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("style");

    const auto row = [](const char *tag, const char *start, const char *control,
                        const bool atTheEnd, const char *typed, const QString &colour,
                        const QString &message) {
        // The style follows from the message: the empty "[]" is expected plain and anything else
        // as an error. The typed text is read as UTF-8 because some rows type letters outside
        // Latin-1.
        QTest::newRow(tag) << QString::fromLatin1(start) << QString::fromLatin1(control) << atTheEnd
                           << QString::fromUtf8(typed) << colour << message
                           << (message == QLatin1String("[]") ? "plain" : "error");
    };
    // Red starts at 0C, which is 12. An 8 typed after it makes 128, or 80 in hex, while green
    // stays at 255.
    row("8 after 12 in red", "0CFF00", "txtRed", true, "8", agreedColour(128, 255, 0, "80FF00"),
        "[]");
    // The hex field keeps the lower case that was typed; the window does not rewrite it as FF8000.
    row("hex ff8000", "000000", "txtHex", false, "ff8000", agreedColour(255, 128, 0, "ff8000"),
        "[]");
    // Fewer than six digits are filled with zeros on the left: 123 counts as 000123, so red is 00,
    // green 01 and blue 23, which is 35. Starting from white shows that the two leading channels
    // are reset as well.
    row("hex 123 is read right-aligned", "FFFFFF", "txtHex", false, "123",
        agreedColour(0, 1, 35, "123"), "[]");
    // The colour follows the typing key by key. At "12" it becomes 0, 0, 18; the x is then
    // refused, so the colour stays there while the field still shows "12x". The message names the
    // letter as a capital.
    row("hex 12x", "0A141E", "txtHex", false, "12x",
        "scroll 0 0 18 | fields 0 0 18 | hex 12x | Red 0, green 0, blue 18", invalidHex("X"));
    // The keys pass through 3 and 30 before 300. The last valid value, 30, remains in the scroll
    // bar, the hex field (1E) and the caption, and the green field alone shows 300.
    row("green 300", "0A141E", "txtGreen", false, "300",
        "scroll 10 30 30 | fields 10 300 30 | hex 0A1E1E | Red 10, green 30, blue 30",
        "[ Specified Green value must be between 0 and 255!]");
    // The first letter is already no number, so no valid value comes up on the way and the
    // starting colour 10, 20, 30 stays.
    row("blue abc", "0A141E", "txtBlue", false, "abc",
        "scroll 10 20 30 | fields 10 20 abc | hex 0A141E | Red 10, green 20, blue 30",
        notANumber("abc"));
    // Rounding half up and rounding half to even both turn 3.5 into 4, so this row does not settle
    // which of them applies.
    row("red 3.5 shows as 4", "000000", "txtRed", false, "3.5", agreedColour(4, 0, 0, "040000"),
        "[]");
    // The offending letter by its one capital, in any script.
    const QString unchanged = QStringLiteral("scroll 10 20 30 | fields 10 20 30 | hex %1 | Red 10, "
                                             "green 20, blue 30");
    row("hex Cyrillic ef", "0A141E", "txtHex", false, "ф", unchanged.arg(QStringLiteral("ф")),
        invalidHex(QStringLiteral("Ф")));
    // The capital of β is a Greek letter that looks just like the Latin B, which would be a valid
    // hex digit. Take care not to swap them when editing this row.
    row("hex Greek beta", "0A141E", "txtHex", false, "β", unchanged.arg(QStringLiteral("β")),
        invalidHex(QStringLiteral("Β")));
    // The capital of the dotless ı is the plain Latin I, so the message shows a different letter
    // from the one in the field.
    row("hex dotless i", "0A141E", "txtHex", false, "ı", unchanged.arg(QStringLiteral("ı")),
        invalidHex(QStringLiteral("I")));
    // The capital of ß would be SS. As the message has room for one letter, ß is expected
    // unchanged.
    row("hex sharp s, whose capital is two letters", "0A141E", "txtHex", false, "ß",
        unchanged.arg(QStringLiteral("ß")), invalidHex(QStringLiteral("ß")));
}

// Sets the start colour through the scroll bars, types into the focused field, and then compares
// the window's whole state, so a control that falls out of step with the others fails the row.
void FrmColorsInputTest::typingShowsTheColourOrTheError()
{
    QFETCH(QString, start);
    QFETCH(QString, control);
    QFETCH(bool, atTheEnd);
    QFETCH(QString, typed);
    QFETCH(QString, colour);
    QFETCH(QString, message);
    QFETCH(QString, style);

    const uint rgb = start.toUInt(nullptr, 16);
    // The shift binds tighter than the mask, so this takes the middle byte. For 0CFF00 the three
    // parts are 12, 255 and 0.
    m_window->setColour(rgb >> 16, rgb >> 8 & 0xFF, rgb & 0xFF);
    QLineEdit *field = m_window->field(qPrintable(control));
    focus(field);
    if (atTheEnd) {
        // focus() left the whole text selected. End drops that selection and puts the caret last;
        // without it the 8 would replace 12 instead of making 128.
        QTest::keyClick(field, Qt::Key_End);
        typeText(field, typed);
    } else {
        retype(field, typed);
    }
    QCOMPARE(m_window->colourShown(), colour);
    QCOMPARE(m_window->messageShown(), message);
    QCOMPARE(m_window->messageStyle(), style);
}

// Goes from valid to invalid and back twice, comparing the label with its look before the first
// error, so that a font or a position that drifts a little each time is caught.
void FrmColorsInputTest::errorShowsInRedBoldUntilTheNextValidKey()
{
    QLabel *label = m_window->labelMsg();
    // Font and geometry are taken before the first error, as they are the reference for the return
    // to normal.
    const QFont normalFont = label->font();
    const QRect normalGeometry = label->geometry();
    focus(m_window->txtHex());
    typeText(m_window->txtHex(), QStringLiteral("12x"));
    QCOMPARE(m_window->messageShown(), invalidHex(QStringLiteral("X")));
    QCOMPARE(label->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    QVERIFY(label->font().bold());
    QCOMPARE(label->text(), QStringLiteral("Message:"));
    // The bold label still shows all of its text, growing to the left of where it ended.
    QVERIFY(label->width() >= label->sizeHint().width());
    // The right edge must stay where it was, so the extra width of the bold text can only go to
    // the left.
    QCOMPARE(label->geometry().right(), normalGeometry.right());
    const QRect boldGeometry = label->geometry();

    // Removing the x leaves "12", a valid value again, so one key both clears the message and
    // restores the label.
    QTest::keyClick(m_window->txtHex(), Qt::Key_Backspace);
    QCOMPARE(m_window->messageShown(), QStringLiteral("[]"));
    QCOMPARE(label->palette().color(QPalette::WindowText), QColor(0, 0, 0));
    QVERIFY(!label->font().bold());
    // Compares the whole font, so a change of size or family left over from the error would fail
    // even with the bold gone.
    QCOMPARE(label->font(), normalFont);
    QCOMPARE(label->geometry(), normalGeometry);
    QCOMPARE(m_window->colourShown(), agreedColour(0, 0, 18, QStringLiteral("12")));

    // Each time the error comes and goes the label takes the same places.
    typeText(m_window->txtHex(), QStringLiteral("x"));
    QCOMPARE(label->geometry(), boldGeometry);
    QTest::keyClick(m_window->txtHex(), Qt::Key_Backspace);
    QCOMPARE(label->geometry(), normalGeometry);
}

void FrmColorsInputTest::firstShowingFocusesTxtRedWithItsTextSelected()
{
    // A fresh window takes the place of the one held so far, because this test is about the very
    // first showing. The colour is set before show(), so that 123 is already in the field when the
    // focus arrives.
    m_window = std::make_unique<MixerWindow>();
    m_window->setColour(123, 0, 0);
    QVERIFY(m_window->show());
    QCOMPARE(QApplication::focusWidget(), m_window->txtRed());
    // The selection comes a little after the focus, so this check waits for it, whereas the focus
    // itself is checked at once.
    QTRY_COMPARE(m_window->txtRed()->selectedText(), QStringLiteral("123"));
    // The keyboard goes there: typing replaces the value.
    typeText(QApplication::focusWidget(), QStringLiteral("9"));
    // Had 123 not been selected, the 9 would have been added to it instead of replacing it.
    QCOMPARE(m_window->colourShown(), agreedColour(9, 0, 0, QStringLiteral("090000")));
}

// Each list starts one step from txtRed and has five stops, so it goes once round the four fields
// and then one further. That shows the order closing into a ring with no other control in between.
void FrmColorsInputTest::tabWalksTheFourFieldsSelectingEach_data()
{
    QTest::addColumn<bool>("backwards");
    QTest::addColumn<QStringList>("visited");

    QTest::newRow("Tab") << false
                         << QStringList {"txtGreen", "txtBlue", "txtHex", "txtRed", "txtGreen"};
    QTest::newRow("Shift+Tab") << true
                               << QStringList {"txtHex", "txtBlue", "txtGreen", "txtRed", "txtHex"};
}

void FrmColorsInputTest::tabWalksTheFourFieldsSelectingEach()
{
    QFETCH(bool, backwards);
    QFETCH(QStringList, visited);

    m_window->setColour(12, 255, 70);
    // A part of each text is selected beforehand, so that only a select-all on arrival passes.
    for (const char *name : {"txtRed", "txtGreen", "txtBlue", "txtHex"})
        m_window->field(name)->setSelection(0, 1);
    // The lists of stops hold only if the walk starts in txtRed.
    QCOMPARE(QApplication::focusWidget(), m_window->txtRed());

    for (const QString &name : visited) {
        // Tab with Shift held is enough to go backwards; Qt treats it like the separate Backtab
        // key.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab,
                        backwards ? Qt::ShiftModifier : Qt::NoModifier);
        QCoreApplication::processEvents();
        QLineEdit *field = m_window->field(qPrintable(name));
        QCOMPARE(QApplication::focusWidget(), field);
        QCOMPARE(field->selectedText(), field->text());
        // The selection must also begin at the first character.
        QCOMPARE(field->selectionStart(), 0);
        // Leaves a partial selection behind, so that the field visited twice has to select its
        // text anew the second time.
        field->setSelection(0, 1);
    }
    // The scroll bars must not accept the focus by Tab, though other tests here still give it to
    // them from code.
    for (const char *name : {"scrollRed", "scrollGreen", "scrollBlue"})
        QCOMPARE(m_window->scrollBar(name)->focusPolicy() & Qt::TabFocus, 0);
}

void FrmColorsInputTest::clickIntoAFieldSelectsItsWholeText_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("holdTheButton"); // lets events run between press and release

    for (const char *name : {"txtRed", "txtGreen", "txtBlue", "txtHex"}) {
        // Each field gets a quick and a slow click, because the queued selection may run after the
        // release in one case and before it in the other.
        QTest::addRow("click into %s", name) << name << false;
        QTest::addRow("slow click into %s", name) << name << true;
    }
}

// The click that brings the focus selects the whole text, and a second click must then behave as
// in an ordinary line edit. Both halves are needed: selecting on each click would pass the first
// and fail the second.
void FrmColorsInputTest::clickIntoAFieldSelectsItsWholeText()
{
    QFETCH(QString, control);
    QFETCH(bool, holdTheButton);

    m_window->setColour(12, 255, 70);
    QLineEdit *field = m_window->field(qPrintable(control));
    // Clicks leave txtRed first, so that the focus arrives in every field, txtRed included.
    m_window->scrollBar("scrollBlue")->setFocus(Qt::MouseFocusReason);
    // A third of the way in and halfway down, well inside the field.
    const QPoint intoTheText(field->width() / 3, field->height() / 2);
    if (holdTheButton) {
        QTest::mousePress(field, Qt::LeftButton, {}, intoTheText);
        // The 50 is a delay in milliseconds during which events are processed, so work queued by
        // the press runs while the button is still down.
        QTest::mouseRelease(field, Qt::LeftButton, {}, intoTheText, 50);
    } else {
        QTest::mouseClick(field, Qt::LeftButton, {}, intoTheText);
    }
    QCOMPARE(QApplication::focusWidget(), field);
    QTRY_COMPARE(field->selectedText(), field->text());

    // A click inside the field that already has the focus places the caret as usual.
    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(field->width() - 4, field->height() / 2));
    // Lets a selection wrongly queued by this second click happen now, so that the next check
    // would see it.
    QCoreApplication::processEvents();
    QVERIFY(!field->hasSelectedText());
    // The click was four pixels from the right edge, beyond the short text, which puts the caret
    // after the last character.
    QCOMPARE(field->cursorPosition(), field->text().size());
}

void FrmColorsInputTest::pasteMovesTheFocusToTheHexFieldWithItsTextSelected_data()
{
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<QString>("message");

    QTest::newRow("a new value") << "00FF00" << agreedColour(0, 255, 0, "00FF00") << "[]";
    // The window already holds 12, 255, 7, which is 0CFF07. Pasting the same value leaves the
    // paste confirmation showing, while a new value ends with the message empty.
    QTest::newRow("the value it holds")
        << "0CFF07" << agreedColour(12, 255, 7, "0CFF07") << pasteConfirmation;
}

void FrmColorsInputTest::pasteMovesTheFocusToTheHexFieldWithItsTextSelected()
{
    QFETCH(QString, clipboard);
    QFETCH(QString, colour);
    QFETCH(QString, message);

    m_window->setColour(12, 255, 7);
    // Starts in another field, so that finding the focus in txtHex proves that the paste moved it.
    focus(m_window->txtGreen());
    QGuiApplication::clipboard()->setText(clipboard);
    m_window->action("mPaste")->trigger();
    QCOMPARE(QApplication::focusWidget(), m_window->txtHex());
    QTRY_COMPARE(m_window->txtHex()->selectedText(), clipboard);
    QCOMPARE(m_window->colourShown(), colour);
    QCOMPARE(m_window->messageShown(), message);
}

// In a decimal field the space selects the text when the caret is at its end, with or without
// Shift. Over a full selection it clears the field instead, and in the hex field it leaves "FF" as
// it was with nothing selected.
void FrmColorsInputTest::spaceBarSelectsADecimalFieldsText_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("before");
    QTest::addColumn<bool>("wholeTextSelected"); // else the caret is at the end
    QTest::addColumn<bool>("shift");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("selected");

    const auto row = [](const char *tag, const char *control, const char *before,
                        const bool wholeTextSelected, const bool shift, const char *after,
                        const char *selected) {
        QTest::newRow(tag) << QString::fromLatin1(control) << QString::fromLatin1(before)
                           << wholeTextSelected << shift << QString::fromLatin1(after)
                           << QString::fromLatin1(selected);
    };
    row("after 25", "txtGreen", "25", false, false, "25", "25");
    row("after 255", "txtGreen", "255", false, false, "255", "255");
    row("over 25", "txtGreen", "25", true, false, "", "");
    row("Shift+Space after 7", "txtBlue", "7", false, true, "7", "7");
    row("hex after FF", "txtHex", "FF", false, false, "FF", "");
}

void FrmColorsInputTest::spaceBarSelectsADecimalFieldsText()
{
    QFETCH(QString, control);
    QFETCH(QString, before);
    QFETCH(bool, wholeTextSelected);
    QFETCH(bool, shift);
    QFETCH(QString, after);
    QFETCH(QString, selected);

    QLineEdit *field = m_window->field(qPrintable(control));
    focus(field);
    retype(field, before);
    if (wholeTextSelected)
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    else
        QTest::keyClick(field, Qt::Key_End);
    // Confirms the starting state, since a leftover selection would make the space do something
    // else.
    QCOMPARE(field->hasSelectedText(), wholeTextSelected);

    QTest::keyPress(field, Qt::Key_Space, shift ? Qt::ShiftModifier : Qt::NoModifier);
    QTest::keyRelease(field, Qt::Key_Space, shift ? Qt::ShiftModifier : Qt::NoModifier);
    // Runs whatever the key press queued, so that the final text and selection are the ones
    // compared.
    QCoreApplication::processEvents();
    QCOMPARE(field->text(), after);
    QCOMPARE(field->selectedText(), selected);
    QCOMPARE(field->hasSelectedText(), !selected.isEmpty());
    if (!selected.isEmpty())
        QCOMPARE(field->selectionStart(), 0);
}

// The clipboard column is what it must hold afterwards. Copy and Cut put 0CFF07 there whichever
// field has the focus, and Paste leaves its FF0000 alone.
void FrmColorsInputTest::clipboardShortcutsRunTheWindowsCommandsFromEveryField_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<QString>("message");

    const QString unchanged = agreedColour(12, 255, 7, QStringLiteral("0CFF07"));
    for (const char *name : {"txtRed", "txtGreen", "txtBlue", "txtHex"}) {
        QTest::addRow("Ctrl+C in %s", name)
            << name << int(Qt::Key_C) << "0CFF07" << unchanged << copyConfirmation;
        // Cut takes the colour to black and leaves the hex field empty, not at 000000.
        QTest::addRow("Ctrl+X in %s", name) << name << int(Qt::Key_X) << "0CFF07"
                                            << agreedColour(0, 0, 0, QString()) << cutConfirmation;
        QTest::addRow("Ctrl+V in %s", name)
            << name << int(Qt::Key_V) << "FF0000" << agreedColour(255, 0, 0, "FF0000") << "[]";
    }
}

void FrmColorsInputTest::clipboardShortcutsRunTheWindowsCommandsFromEveryField()
{
    QFETCH(QString, control);
    QFETCH(int, key);
    QFETCH(QString, clipboard);
    QFETCH(QString, colour);
    QFETCH(QString, message);

    m_window->setColour(12, 255, 7);
    // What Paste will find; Copy and Cut replace it.
    QGuiApplication::clipboard()->setText(QStringLiteral("FF0000"));
    QLineEdit *field = m_window->field(qPrintable(control));
    focus(field);
    // The field's own clipboard keys would act on this part of its text.
    field->setSelection(0, 1);

    QTest::keyClick(field, static_cast<Qt::Key>(key), Qt::ControlModifier);
    // With txtRed focused and the "1" of its 12 selected, a line edit's own Ctrl+C would leave "1"
    // here. Finding 0CFF07 shows that the window's command took the key.
    QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
    QCOMPARE(m_window->colourShown(), colour);
    QCOMPARE(m_window->messageShown(), message);
    QCOMPARE(m_window->messageStyle(), QStringLiteral("plain"));
    // Paste alone moves the focus, to the hex field; after Copy and Cut it must still be where the
    // key was pressed.
    if (key == Qt::Key_V) {
        QCOMPARE(QApplication::focusWidget(), m_window->txtHex());
        QTRY_COMPARE(m_window->txtHex()->selectedText(), QStringLiteral("FF0000"));
    } else {
        QCOMPARE(QApplication::focusWidget(), field);
    }
}

void FrmColorsInputTest::menusCarryTheCommandsWithTheirCaptionsAndShortcuts_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QKeySequence>("shortcut");

    const auto row = [](const char *action, const char *menu, const char *caption,
                        const QKeySequence &shortcut) {
        QTest::newRow(action) << QString::fromLatin1(action) << QString::fromLatin1(menu)
                              << QString::fromLatin1(caption) << shortcut;
    };
    row("mExit", "mMainFile", "&Exit", {});
    row("mCut", "mMainEdit", "Cu&t", QKeySequence(Qt::CTRL | Qt::Key_X));
    row("mCopy", "mMainEdit", "&Copy", QKeySequence(Qt::CTRL | Qt::Key_C));
    row("mPaste", "mMainEdit", "&Paste", QKeySequence(Qt::CTRL | Qt::Key_V));
    row("mAbout", "mMainHelp", "&About Pavonne", {});
}

void FrmColorsInputTest::menusCarryTheCommandsWithTheirCaptionsAndShortcuts()
{
    QFETCH(QString, action);
    QFETCH(QString, menu);
    QFETCH(QString, caption);
    QFETCH(QKeySequence, shortcut);

    QStringList titles;
    for (const QAction *item : m_window->frmColors().menuBar()->actions())
        titles << item->text();
    // Compares the whole list, so an added, missing or reordered menu fails here.
    QCOMPARE(titles, (QStringList {"&File", "&Edit", "&Help"}));

    QAction *command = m_window->action(qPrintable(action));
    // Stops the test when no such action is found, before the pointer is used.
    QVERIFY(command);
    QCOMPARE(command->text(), caption);
    // That key alone: a standard key such as QKeySequence::Copy brings more with it.
    const QList<QKeySequence> keys =
        shortcut.isEmpty() ? QList<QKeySequence>() : QList<QKeySequence> {shortcut};
    // A command without a shortcut must have an empty list, which is not equal to a list holding
    // one empty sequence; hence the two cases above.
    QCOMPARE(command->shortcuts(), keys);
    QVERIFY(m_window->frmColors().findChild<QMenu *>(menu)->actions().contains(command));
}

// The access key is pressed with Alt to open the menu. The closing word picks the branch in the
// test, where anything but "escape" or "click" is taken as choosing Copy.
void FrmColorsInputTest::menusLeaveNothingBehindWhenTheyClose_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<int>("accessKey");
    QTest::addColumn<QString>("closing");

    QTest::newRow("Edit, closed by Escape") << "mMainEdit" << int(Qt::Key_E) << "escape";
    QTest::newRow("Help, closed by a click outside") << "mMainHelp" << int(Qt::Key_H) << "click";
    QTest::newRow("Edit, Copy chosen by its key") << "mMainEdit" << int(Qt::Key_E) << "copy";
}

// Each time a window becomes active Qt connects it to the application, and the connection must
// go when the window closes; one left behind by every opening of a menu grows the program for as
// long as it runs.
void FrmColorsInputTest::menusLeaveNothingBehindWhenTheyClose()
{
    QFETCH(QString, menu);
    QFETCH(int, accessKey);
    QFETCH(QString, closing);

    QMenu *popup = m_window->frmColors().findChild<QMenu *>(menu);
    QVERIFY(popup);
    // Each round ends with the menu hidden, the main window active and txtRed focused, which the
    // next round needs, since it sends its Alt key to the focused widget.
    for (int round = 0; round < 3; ++round) {
        QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(accessKey),
                        Qt::AltModifier);
        QTRY_VERIFY(popup->isVisible());
        // The leak needs the menu to have been the active window, as it is for a user.
        QTRY_COMPARE(QGuiApplication::focusWindow(), popup->windowHandle());
        if (closing == QLatin1String("escape")) {
            QTest::keyClick(popup, Qt::Key_Escape);
            QTRY_VERIFY(!popup->isVisible());
            // The first Escape leaves the menu bar lit; the second leaves the menu bar.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        } else if (closing == QLatin1String("click")) {
            // On the message box: away from the menu and the menu bar whatever their fonts
            // make of their size, and on no control that would take the focus.
            const QLabel *away = m_window->msgBox();
            const QPoint outside = away->mapToGlobal(away->rect().center());
            // Checks the premise of the click: a point inside the menu would choose an item or do
            // nothing instead of closing it.
            QVERIFY(!popup->geometry().contains(outside));
            // An open popup receives the mouse events outside it as well, so the click goes to the
            // menu itself with the point converted to its coordinates.
            QTest::mouseClick(popup, Qt::LeftButton, {}, popup->mapFromGlobal(outside));
        } else {
            // C is the underlined letter of "&Copy"; within an open menu it works without Alt.
            QTest::keyClick(popup, Qt::Key_C);
            QCOMPARE(m_window->messageShown(), copyConfirmation);
        }
        QTRY_VERIFY(!popup->isVisible());
        QTRY_COMPARE(QGuiApplication::focusWindow(), m_window->frmColors().windowHandle());
        QTRY_COMPARE(QApplication::focusWidget(), m_window->txtRed());
    }
    // disconnect() returns true when it found a connection to remove, so false here means that
    // none was left. The null last argument matches any slot of the application object. The menu's
    // window handle still exists, as the menu is hidden and not destroyed.
    QVERIFY2(
        !QObject::disconnect(popup->windowHandle(), &QWindow::focusObjectChanged, qApp, nullptr),
        "the closed menu's window is still connected to the application");
}

void FrmColorsInputTest::pastedControlCharactersShowByNameOnOneLine_data()
{
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("message");

    // Six characters or fewer: the field takes them all.
    const auto row = [](const char *tag, const char *clipboard, const char *shown) {
        // The expected text is built by the same helper as for ordinary wrong letters, with the
        // code point's name in place of the letter.
        QTest::newRow(tag) << QString::fromUtf8(clipboard) << invalidHex(QString::fromUtf8(shown));
    };
    row("tab", "\t12345", "<U+0009>");
    row("line feed", "12\n345", "<U+000A>");
    // Both characters are invalid, but the first one alone is named.
    row("carriage return", "1\r\n2", "<U+000D>");
    // The hex escape ends at the bracket, which is no hex digit, so this is five characters
    // beginning with U+001B. That one is named, ahead of the bracket and the m.
    row("escape", "\x1b[31m", "<U+001B>");
    row("next line", "1\u00852", "<U+0085>");
    row("line separator", "1\u20282", "<U+2028>");
}

void FrmColorsInputTest::pastedControlCharactersShowByNameOnOneLine()
{
    QFETCH(QString, clipboard);
    QFETCH(QString, message);

    QGuiApplication::clipboard()->setText(clipboard);
    m_window->action("mPaste")->trigger();
    // The field keeps the pasted characters as they are; the names appear in the message and not
    // in the text.
    QCOMPARE(m_window->txtHex()->text(), clipboard);
    QCOMPARE(m_window->messageShown(), message);
    QCOMPARE(m_window->messageStyle(), QStringLiteral("error"));

    QLabel *msgBox = m_window->msgBox();
    // One line needs both of these: no break within the text and no wrapping by the label.
    QVERIFY(!hasLineBreak(msgBox->text()));
    QVERIFY(!msgBox->wordWrap());
    // Without wrapping, a long text would be cut off at the edge, so its width in the label's own
    // font must fit inside the contents area.
    QVERIFY2(QFontMetrics(msgBox->font()).horizontalAdvance(msgBox->text())
                 <= msgBox->contentsRect().width(),
             "the message runs past the edge of its box");
}

// The class with Q_OBJECT is defined in this source file and not in a header, so moc's output has
// to be included here, after the class.
QTEST_MAIN(FrmColorsInputTest)
#include "frmcolors_input_test.moc"
