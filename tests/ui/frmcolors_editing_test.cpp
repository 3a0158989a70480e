// SPDX-FileCopyrightText: 2026 The Pavonne developers
// SPDX-License-Identifier: MIT

// Editing anywhere in a field with the real keyboard: keys go through the X server (xdotool's
// XTEST), so they take the path a user's do, auto-repeat included. Where the mixer has nothing new
// to write, a field must behave exactly as a plain line edit given the same keys: same text, caret,
// selection and undo.

#include <memory>

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QWindow>

#include <xcb/xcb.h>

#include "xcbcore.h"

#include "frmcolors.h"
#include "mixerwindow.h"
#include "xbarrier.h"

namespace {

xcb_connection_t *xConnection()
{
    return qApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

// Runs xdotool with these arguments; it sends its events through XTEST to the focused window.
bool xdotool(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    return process.waitForFinished(20000) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
}

// Counts the presses of the space bar, the ones the X server's auto-repeat made included.
class SpaceCounter : public QObject {
public:
    int presses = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress
            && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space)
            ++presses;
        return QObject::eventFilter(watched, event);
    }
};

struct FieldState {
    QString text;
    int cursor = 0;
    QString selected;
    bool undoAvailable = false;
    bool redoAvailable = false;

    bool operator==(const FieldState &) const = default;
};

FieldState stateOf(const QLineEdit &field)
{
    return {field.text(), field.cursorPosition(), field.selectedText(), field.isUndoAvailable(),
            field.isRedoAvailable()};
}

char *toString(const FieldState &state)
{
    return QTest::toString(QStringLiteral("\"%1\" caret %2 selected \"%3\" undo %4 redo %5")
                               .arg(state.text)
                               .arg(state.cursor)
                               .arg(state.selected)
                               .arg(state.undoAvailable)
                               .arg(state.redoAvailable));
}

} // namespace

class FrmColorsEditingTest : public MixerWindowTest {
    Q_OBJECT

private slots:
    void initTestCase();

    void editingInsideAFieldBehavesAsAPlainLineEdit_data();
    void editingInsideAFieldBehavesAsAPlainLineEdit();
    void holdingTheSpaceBarKeepsTheValueWhollySelected_data();
    void holdingTheSpaceBarKeepsTheValueWhollySelected();
    void aFieldsOwnPasteKeepsWhatFits_data();
    void aFieldsOwnPasteKeepsWhatFits();
    void aLookAtTheMenusLeavesTheFieldAsItWas_data();
    void aLookAtTheMenusLeavesTheFieldAsItWas();

private:
    // Gives the window the keyboard and the field the focus, as Tab would: its text selected.
    void focus(QWidget &window, QLineEdit *field);
    // Presses and releases each key in turn, through the X server.
    void press(const QWidget &window, const QString &keys);
    // Steps apart by "; ", each keys for press() or a click and where: the title of a menu in the
    // menu bar, such as Edit, or the swatch.
    void takeTrip(const QString &trip);
    QPoint pointOf(const QString &place) const;

    std::unique_ptr<XBarrier> m_barrier;
};

void FrmColorsEditingTest::initTestCase()
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QFAIL("xdotool is missing: scripts/dev.sh installs it");
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QFAIL("these tests send X events: run them on an X server (tests/support/on-xvfb.sh)");
    m_barrier = std::make_unique<XBarrier>();
}

void FrmColorsEditingTest::focus(QWidget &window, QLineEdit *field)
{
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    field->setFocus(Qt::TabFocusReason);
    field->selectAll();
    QVERIFY(m_barrier->pass(window));
    QCOMPARE(QApplication::focusWidget(), field);
    QCOMPARE(field->selectedText(), field->text());
}

void FrmColorsEditingTest::press(const QWidget &window, const QString &keys)
{
    QVERIFY(
        xdotool(QStringList {QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("10")}
                + keys.split(QLatin1Char(' '))));
    QVERIFY(m_barrier->pass(window));
}

void FrmColorsEditingTest::editingInsideAFieldBehavesAsAPlainLineEdit_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("shows");

    const auto row = [](const char *tag, const char *control, const char *keys, const char *shows) {
        QTest::newRow(tag) << QString::fromLatin1(control) << QString::fromLatin1(keys)
                           << QString::fromLatin1(shows);
    };
    row("hex ab, Home, 12", "txtHex", "a b Home 1 2", "12ab");
    row("blue 5, Home, 21", "txtBlue", "5 Home 2 1", "215");
    row("green 15, a digit before the 5", "txtGreen", "1 5 Left 2", "125");
    row("red 123, BackSpace in the middle", "txtRed", "1 2 3 Left BackSpace", "13");
    row("hex, a selection in the middle typed over", "txtHex",
        "1 2 3 4 5 6 Home Right Right shift+Right shift+Right a b", "12ab56");
    row("hex, Delete twice in the middle", "txtHex", "1 2 3 4 5 6 Home Right Right Delete Delete",
        "1256");
    row("hex, BackSpace twice in the middle", "txtHex", "1 2 3 4 5 6 Left Left BackSpace BackSpace",
        "1256");
}

void FrmColorsEditingTest::editingInsideAFieldBehavesAsAPlainLineEdit()
{
    QFETCH(QString, control);
    QFETCH(QString, keys);
    QFETCH(QString, shows);

    QLineEdit *field = m_window->field(qPrintable(control));
    QWidget reference;
    auto *plain = new QLineEdit(field->text(), &reference);
    plain->setMaxLength(control == QLatin1String("txtHex") ? 6 : 3);
    reference.show();
    QVERIFY(QTest::qWaitForWindowExposed(&reference));

    // The same keys, first into a plain line edit, then into the mixer's field.
    focus(reference, plain);
    press(reference, keys);
    QCOMPARE(plain->text(), shows);
    focus(m_window->frmColors(), field);
    press(m_window->frmColors(), keys);
    QCOMPARE(stateOf(*field), stateOf(*plain));

    // Undo takes back the user's own edits, as in any line edit.
    focus(reference, plain);
    press(reference, QStringLiteral("End ctrl+z"));
    focus(m_window->frmColors(), field);
    press(m_window->frmColors(), QStringLiteral("End ctrl+z"));
    QCOMPARE(stateOf(*field), stateOf(*plain));
}

void FrmColorsEditingTest::holdingTheSpaceBarKeepsTheValueWhollySelected_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("value");

    QTest::newRow("40 in red") << QStringLiteral("txtRed") << QStringLiteral("40");
    QTest::newRow("128 in green") << QStringLiteral("txtGreen") << QStringLiteral("128");
}

void FrmColorsEditingTest::holdingTheSpaceBarKeepsTheValueWhollySelected()
{
    QFETCH(QString, control);
    QFETCH(QString, value);

    // The server's own auto-repeat, as a desktop has it on. xdotool holds the key down over a
    // connection of its own, so the server must have taken the change before it starts.
    const uint32_t on = XCB_AUTO_REPEAT_MODE_ON;
    xcb_generic_error_t *refused = xcb_request_check(
        xConnection(),
        xcb_change_keyboard_control_checked(xConnection(), XCB_KB_AUTO_REPEAT_MODE, &on));
    free(refused);
    QVERIFY2(!refused, "the X server refused to turn its key repeat on");

    QLineEdit *field = m_window->field(qPrintable(control));
    focus(m_window->frmColors(), field);
    press(m_window->frmColors(), QStringList(value.begin(), value.end()).join(QLatin1Char(' ')));
    QCOMPARE(field->text(), value);
    QCOMPARE(field->cursorPosition(), value.size());

    SpaceCounter counter;
    field->installEventFilter(&counter);
    QVERIFY(xdotool({QStringLiteral("keydown"), QStringLiteral("space")}));
    // Held until the server has repeated it twice, however long a busy machine takes.
    const bool repeated = QTest::qWaitFor([&counter] { return counter.presses > 2; }, 20000);
    QVERIFY(xdotool({QStringLiteral("keyup"), QStringLiteral("space")}));
    QVERIFY(m_barrier->pass(m_window->frmColors()));
    QVERIFY2(repeated, "the X server did not repeat the held key");

    QCOMPARE(field->text(), value);
    QCOMPARE(field->selectedText(), value);
    QCOMPARE(field->selectionStart(), 0);
    QCOMPARE(m_window->messageShown(), QStringLiteral("[]"));
}

void FrmColorsEditingTest::aFieldsOwnPasteKeepsWhatFits_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("typed"); // over the selected text, before the paste
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<bool>("middleButton"); // the primary selection, else Shift+Insert
    QTest::addColumn<QString>("colour");
    QTest::addColumn<QString>("message");

    const auto row = [](const char *tag, const char *control, const char *typed,
                        const QString &pasted, const bool middleButton, const QString &colour,
                        const QString &message) {
        QTest::newRow(tag) << QString::fromLatin1(control) << QString::fromLatin1(typed) << pasted
                           << middleButton << colour << message;
    };
    const QString emoji = QStringLiteral("\U0001F600");
    row("123456789 over the whole hex field", "txtHex", "", QStringLiteral("123456789"), false,
        agreedColour(18, 52, 86, QStringLiteral("123456")), QStringLiteral("[]"));
    row("1999 over a decimal field", "txtRed", "", QStringLiteral("1999"), false,
        agreedColour(199, 0, 0, QStringLiteral("C70000")), QStringLiteral("[]"));
    row("2233 at the end of 0011", "txtHex", "0 0 1 1", QStringLiteral("2233"), false,
        agreedColour(0, 17, 34, QStringLiteral("001122")), QStringLiteral("[]"));
    row("2233 at the end of 0011 by the middle button", "txtHex", "0 0 1 1", QStringLiteral("2233"),
        true, agreedColour(0, 17, 34, QStringLiteral("001122")), QStringLiteral("[]"));
    row("a tab in front of 7 in red, apart from it in the message", "txtRed", "",
        QStringLiteral("\t7"), false,
        QStringLiteral("scroll 0 0 0 | fields \t7 0 0 | hex 000000 | Red 0, green 0, blue 0"),
        notANumber(QStringLiteral("<U+0009>7")));
    row("emoji kept whole", "txtHex", "0 0", emoji.repeated(5), false,
        QStringLiteral("scroll 0 0 0 | fields 0 0 0 | hex 00") + emoji.repeated(4)
            + QStringLiteral(" | Red 0, green 0, blue 0"),
        invalidHex(emoji));
}

void FrmColorsEditingTest::aFieldsOwnPasteKeepsWhatFits()
{
    QFETCH(QString, control);
    QFETCH(QString, typed);
    QFETCH(QString, pasted);
    QFETCH(bool, middleButton);
    QFETCH(QString, colour);
    QFETCH(QString, message);

    QWidget &window = m_window->frmColors();
    QLineEdit *field = m_window->field(qPrintable(control));
    focus(window, field);
    if (!typed.isEmpty())
        press(window, typed);

    if (middleButton) {
        QVERIFY(QGuiApplication::clipboard()->supportsSelection());
        QGuiApplication::clipboard()->setText(pasted, QClipboard::Selection);
        // At the right of the field, past its text, where the caret is.
        const QPoint at = field->mapToGlobal(QPoint(field->width() - 4, field->height() / 2));
        QVERIFY(xdotool({QStringLiteral("mousemove"), QString::number(at.x()),
                         QString::number(at.y()), QStringLiteral("click"), QStringLiteral("2")}));
        QVERIFY(m_barrier->pass(window));
    } else {
        QGuiApplication::clipboard()->setText(pasted);
        press(window, QStringLiteral("shift+Insert"));
    }
    QCOMPARE(m_window->colourShown(), colour);
    QCOMPARE(m_window->messageShown(), message);
    QVERIFY(!hasLoneSurrogate(field->text()));
}

void FrmColorsEditingTest::aLookAtTheMenusLeavesTheFieldAsItWas_data()
{
    QTest::addColumn<QString>("trip");

    const auto row = [](const char *tag, const char *trip) {
        QTest::newRow(tag) << QString::fromLatin1(trip);
    };
    row("Alt alone, Escape", "alt; Escape");
    row("Alt alone, twice", "alt; alt");
    row("File by Alt+F, Escape twice", "alt+f; Escape; Escape");
    row("Edit by Alt+E, Escape twice", "alt+e; Escape; Escape");
    row("Help by Alt+H, Escape twice", "alt+h; Escape; Escape");
    row("Edit by Alt+E, on through Help and File, Escape twice",
        "alt+e; Right; Right; Down; Escape; Escape");
    row("Help by Alt+H, a click outside", "alt+h; click swatch");
    row("File by Alt+F, a click outside", "alt+f; click swatch");
    row("Edit by the mouse, a click outside", "click Edit; click swatch");
    row("File by the mouse, its title clicked again", "click File; click File");
    row("Help by the mouse, Escape twice", "click Help; Escape; Escape");
}

void FrmColorsEditingTest::aLookAtTheMenusLeavesTheFieldAsItWas()
{
    QFETCH(QString, trip);
    QWidget &window = m_window->frmColors();

    // Tabbed into, the value is wholly selected, so the next key replaces it.
    m_window->setColour(0, 0, 64);
    focus(window, m_window->txtGreen());
    press(window, QStringLiteral("Tab"));
    QLineEdit *blue = m_window->txtBlue();
    const FieldState tabbedIn = stateOf(*blue);
    QCOMPARE(tabbedIn.selected, QStringLiteral("64"));
    takeTrip(trip);
    QTRY_COMPARE(QApplication::focusWidget(), blue);
    QCOMPARE(QApplication::activePopupWidget(), nullptr);
    QCOMPARE(stateOf(*blue), tabbedIn);
    press(window, QStringLiteral("9"));
    QCOMPARE(m_window->colourShown(), agreedColour(0, 0, 9, QStringLiteral("000009")));

    // A selection in the middle of an edit: the trip leaves caret, selection and undo as a plain
    // line edit has them after the same keys without it.
    const QString edit = QStringLiteral("1 2 3 4 5 6 Home Right Right shift+Right shift+Right");
    const QString after = QStringLiteral("a ctrl+z");
    QWidget reference;
    auto *plain = new QLineEdit(m_window->txtHex()->text(), &reference);
    plain->setMaxLength(6);
    reference.show();
    QVERIFY(QTest::qWaitForWindowExposed(&reference));
    focus(reference, plain);
    press(reference, edit);
    const FieldState edited = stateOf(*plain);
    press(reference, after);

    QLineEdit *hex = m_window->txtHex();
    focus(window, hex);
    press(window, edit);
    QCOMPARE(stateOf(*hex), edited);
    takeTrip(trip);
    QTRY_COMPARE(QApplication::focusWidget(), hex);
    QCOMPARE(stateOf(*hex), edited);
    press(window, after);
    QCOMPARE(stateOf(*hex), stateOf(*plain));
}

void FrmColorsEditingTest::takeTrip(const QString &trip)
{
    const QWidget &window = m_window->frmColors();
    for (const QString &step : trip.split(QStringLiteral("; "))) {
        const QStringList words = step.split(QLatin1Char(' '));
        if (words.first() != QLatin1String("click")) {
            press(window, step);
            continue;
        }
        const QPoint at = pointOf(words.at(1));
        QVERIFY(xdotool({QStringLiteral("mousemove"), QString::number(at.x()),
                         QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")}));
        QVERIFY(m_barrier->pass(window));
    }
}

QPoint FrmColorsEditingTest::pointOf(const QString &place) const
{
    if (place == QLatin1String("swatch")) {
        const QWidget *swatch = m_window->swatch();
        return swatch->mapToGlobal(swatch->rect().center());
    }
    const QMenuBar *menuBar = m_window->frmColors().menuBar();
    const auto *menu = menuBar->findChild<QMenu *>(QStringLiteral("mMain") + place);
    return menuBar->mapToGlobal(menuBar->actionGeometry(menu->menuAction()).center());
}

QTEST_MAIN(FrmColorsEditingTest)
#include "frmcolors_editing_test.moc"
