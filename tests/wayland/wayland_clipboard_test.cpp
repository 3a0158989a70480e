// SPDX-FileCopyrightText: 2026 The Pavonne developers
// SPDX-License-Identifier: MIT

// The clipboard natively on Wayland under a real compositor, with other programs (wl-copy,
// wl-paste) on the other side and real keys: the X server the compositor is nested in passes
// xdotool's input on to the focused Wayland window.

#include <memory>

#include <signal.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include "frmcolors.h"
#include "messageline.h"
#include "waylandbuffers.h"
#include "waylandinput.h"

namespace {

// Another program holding the clipboard for as long as it runs: wl-copy with the text on its
// command line (what it reads from its input it keeps in a folder of its own in /tmp, which a
// killed wl-copy leaves behind). Stopped, it never answers; it is ended, stopped or not, at the
// end.
class ClipboardOwner {
public:
    explicit ClipboardOwner(const QByteArray &text)
    {
        m_process.start(
            QStringLiteral("wl-copy"),
            {QStringLiteral("--foreground"), QStringLiteral("--"), QString::fromUtf8(text)});
    }
    ~ClipboardOwner()
    {
        signal(SIGCONT);
        m_process.kill();
        m_process.waitForFinished();
    }
    ClipboardOwner(const ClipboardOwner &) = delete;
    ClipboardOwner &operator=(const ClipboardOwner &) = delete;

    bool started() { return m_process.waitForStarted(); }
    qint64 processId() const { return m_process.processId(); }
    bool signal(const int number) const
    {
        return m_process.processId() > 0
            && ::kill(static_cast<pid_t>(m_process.processId()), number) == 0;
    }

private:
    QProcess m_process;
};

// What another program reads from the clipboard as text (wl-paste), or, bracketed, what it said
// when it read nothing.
QString readByAnotherProgram()
{
    QProcess process;
    process.start(QStringLiteral("wl-paste"), {QStringLiteral("--no-newline")});
    // The event loop goes on meanwhile: this program answers the request for its own text.
    if (!QTest::qWaitFor([&process] { return process.state() == QProcess::NotRunning; }, 10000))
        return QStringLiteral("[wl-paste did not end]");
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QLatin1Char('[') + QString::fromUtf8(process.readAllStandardError()).trimmed()
            + QLatin1Char(']');
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString messageText(const std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Another program takes the clipboard with the text; null unless its offer reaches the window
// within 10 s with the window active again: wl-copy takes the keyboard for a moment, and the
// offer comes when the window has it back.
std::unique_ptr<ClipboardOwner> offeredByAnotherProgram(const QByteArray &text,
                                                        const QWidget &window)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    int offers = 0;
    const QMetaObject::Connection counted =
        QObject::connect(clipboard, &QClipboard::dataChanged, clipboard, [&offers] { ++offers; });
    const auto arrived = [&] {
        return offers > 0 && window.isActiveWindow() && clipboard->mimeData()
            && clipboard->mimeData()->formats().contains("text/plain");
    };
    auto owner = std::make_unique<ClipboardOwner>(text);
    const bool offered = owner->started() && QTest::qWaitFor(arrived, 10000);
    QObject::disconnect(counted);
    return offered ? std::move(owner) : nullptr;
}

} // namespace

class WaylandClipboardTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void copiesFasterThanTheProgramTakesThemLeaveAValueOnTheClipboard_data();
    void copiesFasterThanTheProgramTakesThemLeaveAValueOnTheClipboard();
    void pasteFromAnotherProgram_data();
    void pasteFromAnotherProgram();
    void keysMadeWhilePasteWaitsComeAfterIt_data();
    void keysMadeWhilePasteWaitsComeAfterIt();

private:
    void showMainWindow();
    QLineEdit *field(const char *name) const { return m_window->findChild<QLineEdit *>(name); }

    std::unique_ptr<FrmColors> m_window;
};

void WaylandClipboardTest::initTestCase()
{
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        QSKIP("not on Wayland: run under tests/support/on-wayland.sh");
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QFAIL("xdotool is missing: scripts/dev.sh installs it");
    // Keys go to the compositor's window only while the pointer is over it.
    QVERIFY(xdotool({QStringLiteral("mousemove"), QStringLiteral("1270"), QStringLiteral("890")}));
}

void WaylandClipboardTest::init()
{
    m_window = std::make_unique<FrmColors>();
}

void WaylandClipboardTest::cleanup()
{
    m_window.reset();
    // Each test starts with the keyboard's focus on a window of its own.
    QTRY_VERIFY(!QGuiApplication::focusWindow());
}

void WaylandClipboardTest::showMainWindow()
{
    QVERIFY2(showWithKeyboard(*m_window), "the main window did not get the keyboard");
}

// Copy and Cut made again and again faster than the program takes them, as a held key repeats
// them or as keys reach a busy program, leave a value on the clipboard for other programs: the
// one the message says was copied last.
void WaylandClipboardTest::copiesFasterThanTheProgramTakesThemLeaveAValueOnTheClipboard_data()
{
    QTest::addColumn<QString>("hex"); // txtHex before the keys
    QTest::addColumn<QString>("typed"); // made while the program is busy; none: Ctrl+C held
    QTest::addColumn<int>("commands"); // the Copy, Cut and Paste they make, at least
    QTest::addColumn<QString>("after"); // txtHex once they are done
    QTest::addColumn<QStringList>("messages"); // what the message line may then say
    QTest::addColumn<QString>("placed"); // what other programs read, unless it says not copied

    const QString copied = messageText(MessageText::copied);
    const QString notCopied = messageText(MessageText::notCopied);
    const auto tenTimes = [](const QString &keys) {
        return QStringList(10, keys).join(QLatin1Char(' '));
    };
    // Each row has a value of its own, so that what an earlier one left shows as no answer.
    QTest::newRow("Ctrl+C ten times") << "0A0B0C" << tenTimes(QStringLiteral("ctrl+c")) << 10
                                      << "0A0B0C" << QStringList {copied} << "0A0B0C";
    // The Paste writes the value back into the empty field, which clears the message line.
    QTest::newRow("Ctrl+X and Ctrl+V ten times")
        << "1A1B1C" << tenTimes(QStringLiteral("ctrl+x ctrl+v")) << 20 << "1A1B1C"
        << QStringList {QString()} << "1A1B1C";
    // Red 42 becomes 4. A second Copy with no input event come since the first cannot be made
    // (Weston and mutter would refuse it): the value copied first stays. Keys that reach the
    // program in two goes make both.
    QTest::newRow("Copy, a new value, Copy")
        << "2A2B2C" << QStringLiteral("ctrl+c BackSpace ctrl+c") << 2 << "042B2C"
        << QStringList {notCopied, copied} << "042B2C";
    QTest::newRow("Ctrl+C held") << "3A3B3C" << QString() << 4 << "3A3B3C" << QStringList {copied}
                                 << "3A3B3C";
}

void WaylandClipboardTest::copiesFasterThanTheProgramTakesThemLeaveAValueOnTheClipboard()
{
    QFETCH(QString, hex);
    QFETCH(QString, typed);
    QFETCH(int, commands);
    QFETCH(QString, after);
    QFETCH(QStringList, messages);
    QFETCH(QString, placed);
    if (QStandardPaths::findExecutable(QStringLiteral("wl-paste")).isEmpty())
        QSKIP("wl-paste (wl-clipboard) is not installed");

    showMainWindow();
    QLineEdit *txtHex = field("txtHex");
    txtHex->setText(hex);
    int made = 0;
    for (const char *command : {"mCopy", "mCut", "mPaste"})
        connect(m_window->findChild<QAction *>(command), &QAction::triggered, this,
                [&made] { ++made; });
    if (typed.isEmpty()) {
        // Wayland's key repeat is the client's own: each repeat is a Copy of its own.
        QVERIFY(xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl+c")}));
        const bool repeated = QTest::qWaitFor([&] { return made >= commands; }, 5000);
        QVERIFY(xdotool({QStringLiteral("keyup"), QStringLiteral("ctrl+c")}));
        if (!repeated && compositor() == QLatin1String("kwin"))
            QSKIP("KWin nested in an X server here repeats no held key");
        QVERIFY2(repeated, "the held Ctrl+C did not repeat");
    } else {
        // Keys that make no command come last, so that those that reach the program late make
        // none either.
        QVERIFY(xdotoolWhileBusy(
            QStringList {QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("20")}
            + typed.split(QLatin1Char(' ')) + QStringList(5, "shift")));
        QTRY_VERIFY_WITH_TIMEOUT(made >= commands, 5000);
        QCOMPARE(made, commands);
    }
    QTRY_VERIFY(!m_window->controller().pasteWaiting());
    QCOMPARE(txtHex->text(), after);
    const QString message = m_window->findChild<QLabel *>("MsgBox")->text();
    QVERIFY2(messages.contains(message), qPrintable(QLatin1Char('[') + message + QLatin1Char(']')));
    QCOMPARE(readByAnotherProgram(), message == messageText(MessageText::notCopied) ? hex : placed);
}

void WaylandClipboardTest::pasteFromAnotherProgram_data()
{
    QTest::addColumn<QByteArray>("copied");
    QTest::addColumn<bool>("stuck"); // the other program stops before it writes a byte
    QTest::addColumn<int>("pastes"); // one after another, each once the last was answered
    QTest::addColumn<QString>("hex");
    QTest::addColumn<QString>("red");
    QTest::addColumn<QString>("message");

    const QString noAnswer = QStringLiteral("   Clipboard did not answer; nothing was pasted.");
    // The field held 0A0B0C before each Paste.
    QTest::newRow("a text, cut to six characters")
        << QByteArray("FF0000 and more") << false << 1 << "FF0000"
        << "255" << QString();
    QTest::newRow("an empty text pastes as empty") << QByteArray() << false << 1 << ""
                                                   << "0" << QString();
    QTest::newRow("an owner that never writes changes nothing")
        << QByteArray("00FF00") << true << 1 << "0A0B0C"
        << "10" << noAnswer;
    // Qt reads an offer once: a later Paste of the same offer is no answer again, not empty.
    QTest::newRow("later Pastes from an owner that never writes change nothing")
        << QByteArray("00FF00") << true << 3 << "0A0B0C"
        << "10" << noAnswer;
}

void WaylandClipboardTest::pasteFromAnotherProgram()
{
    QFETCH(QByteArray, copied);
    QFETCH(bool, stuck);
    QFETCH(int, pastes);
    QFETCH(QString, hex);
    QFETCH(QString, red);
    QFETCH(QString, message);
    if (QStandardPaths::findExecutable(QStringLiteral("wl-copy")).isEmpty())
        QSKIP("wl-copy (wl-clipboard) is not installed");

    showMainWindow();
    QLineEdit *txtHex = field("txtHex");
    txtHex->setText(QStringLiteral("0A0B0"));

    // The other program holds the clipboard for as long as it runs.
    const std::unique_ptr<ClipboardOwner> owner = offeredByAnotherProgram(copied, *m_window);
    QVERIFY(owner);
    if (stuck)
        QVERIFY(owner->signal(SIGSTOP));

    // The user finishes the value in the field, then selects its last two characters but one.
    txtHex->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), txtHex);
    // Under mutter 43 the first key now and then goes astray while the keyboard comes back from
    // wl-copy, though the window already has it (1 in 12 runs): the field then still has all its
    // text selected, as focusing selects it. End is sent until the caret is at the end.
    const auto atEnd = [txtHex] {
        return !txtHex->hasSelectedText() && txtHex->cursorPosition() == txtHex->text().size();
    };
    for (int attempt = 0; attempt < 3 && !atEnd(); ++attempt) {
        QVERIFY(keys(QStringLiteral("End")));
        (void)QTest::qWaitFor(atEnd, 2000);
    }
    QVERIFY2(atEnd(), "End did not reach the field");
    QVERIFY(keys(QStringLiteral("shift+c Left shift+Left shift+Left")));
    QTRY_VERIFY2(
        txtHex->selectedText() == QStringLiteral("B0"),
        qPrintable(QStringLiteral("the keys left %1 with the caret at %2, \"%3\" selected; "
                                  "the window %4 the keyboard")
                       .arg(txtHex->text())
                       .arg(txtHex->cursorPosition())
                       .arg(txtHex->selectedText(),
                            m_window->isActiveWindow() ? QStringLiteral("has")
                                                       : QStringLiteral("has not"))));
    const auto *msgBox = m_window->findChild<QLabel *>("MsgBox");
    int triggered = 0;
    connect(m_window->findChild<QAction *>("mPaste"), &QAction::triggered, this,
            [&triggered] { ++triggered; });
    for (int paste = 1; paste <= pastes; ++paste) {
        QVERIFY(keys(QStringLiteral("ctrl+v")));
        QTRY_VERIFY_WITH_TIMEOUT(triggered == paste && !m_window->controller().pasteWaiting(),
                                 5000);
        QCOMPARE(txtHex->text(), hex);
        QCOMPARE(msgBox->text(), message);
        QCOMPARE(field("txtRed")->text(), red);
        if (stuck) {
            // Nothing of the field changed: its caret, selection and undo are the user's.
            QCOMPARE(txtHex->cursorPosition(), 3);
            QCOMPARE(txtHex->selectedText(), QStringLiteral("B0"));
            QVERIFY(txtHex->isUndoAvailable());
        }
    }
}

// Against a slow owner, stopped until 300 ms after the keys start: what the user types right after
// Ctrl+V comes after the paste. Qt reads the offer on this thread, so the keys wait in its queue.
void WaylandClipboardTest::keysMadeWhilePasteWaitsComeAfterIt_data()
{
    QTest::addColumn<QString>("after"); // xdotool's key, 80 ms after Ctrl+V
    QTest::addColumn<QString>("hex");
    QTest::addColumn<QString>("focus");

    // The digit types over the pasted text, which the paste selected.
    QTest::newRow("a digit") << QStringLiteral("5") << QStringLiteral("5")
                             << QStringLiteral("txtHex");
    QTest::newRow("Tab") << QStringLiteral("Tab") << QStringLiteral("12AB34")
                         << QStringLiteral("txtRed");
}

void WaylandClipboardTest::keysMadeWhilePasteWaitsComeAfterIt()
{
    QFETCH(QString, after);
    QFETCH(QString, hex);
    QFETCH(QString, focus);
    if (QStandardPaths::findExecutable(QStringLiteral("wl-copy")).isEmpty())
        QSKIP("wl-copy (wl-clipboard) is not installed");

    showMainWindow();
    QLineEdit *txtHex = field("txtHex");
    txtHex->setText(QStringLiteral("0A0B0C"));
    const std::unique_ptr<ClipboardOwner> owner = offeredByAnotherProgram("12AB34", *m_window);
    QVERIFY(owner);
    QTRY_COMPARE(QApplication::focusWidget(), field("txtRed"));
    QVERIFY(owner->signal(SIGSTOP));
    int pastes = 0;
    connect(m_window->findChild<QAction *>("mPaste"), &QAction::triggered, this,
            [&pastes] { ++pastes; });

    // Another process wakes the owner: this one is inside Qt's read meanwhile.
    QProcess waker;
    waker.start(
        QStringLiteral("sh"),
        {QStringLiteral("-c"), QStringLiteral("sleep 0.3; kill -CONT %1").arg(owner->processId())});
    QVERIFY(waker.waitForStarted());
    QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+v"), QStringLiteral("sleep"),
                     QStringLiteral("0.08"), QStringLiteral("key"), after}));
    QTRY_VERIFY_WITH_TIMEOUT(pastes == 1 && !m_window->controller().pasteWaiting(), 5000);
    // The key made after Ctrl+V has come once a key made after it has.
    QVERIFY(keys(QStringLiteral("shift")));
    QTRY_COMPARE(txtHex->text(), hex);
    QTRY_COMPARE(QApplication::focusWidget(), field(qPrintable(focus)));
    QVERIFY(QTest::qWaitFor([&waker] { return waker.state() == QProcess::NotRunning; }, 5000));
}

// The windows as the program starts them: painted by the CPU, without Qt's GPU buffers.
int main(int argc, char *argv[])
{
    keepWaylandWindowsInSharedMemory();
    QApplication application(argc, argv);
    WaylandClipboardTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "wayland_clipboard_test.moc"
