// SPDX-FileCopyrightText: 2026 The Pavonne developers
// SPDX-License-Identifier: MIT

// Start-up through the splash on its real timer, and the About window's modality, OK and close
// box, on a real X server. Keys reach the windows as X events from xdotool, so modality is tested
// on the path a user's keyboard takes (Qt Test's own key events would walk past it).

#include <memory>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "frmcolors.h"
#include "mixerwindow.h"
#include "otherprogram.h"
#include "xbarrier.h"

namespace {

// Types keys as a user does, into whichever X window has the keyboard focus.
bool typeKeys(const QString &keys)
{
    const ProgramRun run = runProgram(QStringLiteral("xdotool"), {QStringLiteral("key"), keys});
    return run.finished && run.exitCode == 0;
}

// Sends keys straight to one X window, as if it had the focus.
bool sendKeys(const QWidget &window, const QString &keys)
{
    const ProgramRun run = runProgram(
        QStringLiteral("xdotool"),
        {QStringLiteral("key"), QStringLiteral("--window"), QString::number(window.winId()), keys});
    return run.finished && run.exitCode == 0;
}

// A click of the first mouse button at a point of the screen.
bool clickAt(const QPoint &point)
{
    const ProgramRun run =
        runProgram(QStringLiteral("xdotool"),
                   {QStringLiteral("mousemove"), QString::number(point.x()),
                    QString::number(point.y()), QStringLiteral("click"), QStringLiteral("1")});
    return run.finished && run.exitCode == 0;
}

// The window manager's close box: a WM_DELETE_WINDOW request to the window.
bool closeBox(const QWidget &window)
{
    const ProgramRun run =
        runProgram(QStringLiteral(PAVONNE_CLOSEWINDOW), {QString::number(window.winId())});
    return run.finished && run.exitCode == 0;
}

// What the About window shows, to tell that a second showing is unchanged.
QStringList aboutContents(const QDialog &about)
{
    QStringList contents {about.windowTitle(),
                          QString::number(about.width()) + QLatin1Char('x')
                              + QString::number(about.height())};
    for (const QLabel *label : about.findChildren<QLabel *>())
        contents << label->objectName() + QLatin1Char('=') + label->text()
                + QString::number(label->geometry().x()) + QLatin1Char(',')
                + QString::number(label->geometry().y());
    return contents;
}

} // namespace

class LifecycleTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void splashHandsOverToTheMainWindowAfterAboutTwoSeconds();
    void splashClosedEarlyHandsOverAtOnce();
    void aboutIsModalAndOkHidesItForTheNextTime();
    void enterOnOkHidesAboutAndEscapeDoesNothing();
    void closeBoxUnloadsAbout();

private:
    // The main window, shown and active, with txtRed focused as after start-up.
    void showMainWindow();
    QLineEdit *txtRed() const { return m_window->txtRed(); }
    QDialog *about() const { return mainWindow().findChild<QDialog *>("frmAbout"); }
    // Shows About from the Help menu's command and waits until it is on the screen.
    QDialog *showAbout() const;

    FrmColors &mainWindow() const { return m_window->frmColors(); }

    std::unique_ptr<MixerWindow> m_window;
};

void LifecycleTest::initTestCase()
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QFAIL("xdotool is missing: scripts/dev.sh installs it");
}

void LifecycleTest::cleanup()
{
    m_window.reset();
}

void LifecycleTest::showMainWindow()
{
    m_window = std::make_unique<MixerWindow>();
    QVERIFY(m_window->show());
}

QDialog *LifecycleTest::showAbout() const
{
    m_window->action("mAbout")->trigger();
    QDialog *window = about();
    if (window && !QTest::qWaitForWindowExposed(window))
        return nullptr;
    return window;
}

void LifecycleTest::splashHandsOverToTheMainWindowAfterAboutTwoSeconds()
{
    m_window = std::make_unique<MixerWindow>();
    QElapsedTimer sinceLoad;
    sinceLoad.start();
    mainWindow().load();

    QPointer<QWidget> splash = mainWindow().findChild<QWidget *>("frmSplash");
    QVERIFY(splash);
    QVERIFY(splash->isVisible());
    QVERIFY(splash->isWindow());
    QVERIFY(!mainWindow().isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(splash));
    QVERIFY2(!mainWindow().isVisible(), "the main window showed while the splash was up");

    // A timer never fires early, but a busy machine may run it late: only the lower bound holds
    // everywhere.
    QTRY_VERIFY_WITH_TIMEOUT(mainWindow().isVisible(), 30000);
    const qint64 handOverMs = sinceLoad.elapsed();
    qInfo("The splash handed over to the main window after %lld ms", handOverMs);
    QVERIFY2(!splash || !splash->isVisible(), "the splash stayed up beside the main window");
    QVERIFY2(handOverMs >= 1500,
             qPrintable(QStringLiteral("the splash handed over after %1 ms").arg(handOverMs)));
    QTRY_VERIFY2(splash.isNull(), "the closed splash was not deleted");
    QVERIFY(QTest::qWaitForWindowExposed(&mainWindow()));
}

void LifecycleTest::splashClosedEarlyHandsOverAtOnce()
{
    m_window = std::make_unique<MixerWindow>();
    mainWindow().load();
    QPointer<QWidget> splash = mainWindow().findChild<QWidget *>("frmSplash");
    QVERIFY(splash);
    // The hand-over's timer ticks soon after the start and then each second, handing over at its
    // third tick. Counted from before the first, so that the close, not the timer, is seen to
    // show the main window, however slowly a busy machine runs either.
    QPointer<QTimer> timer = splash->findChild<QTimer *>();
    QVERIFY(timer);
    int ticks = 0;
    connect(timer, &QTimer::timeout, this, [&ticks] { ++ticks; });
    QVERIFY(QTest::qWaitForWindowExposed(splash));

    // A window manager's close request, before the hand-over's two seconds.
    QVERIFY(closeBox(*splash));
    QTRY_VERIFY2(splash.isNull(), "the closed splash was not deleted");
    if (ticks >= 3)
        QSKIP("the machine was too busy to close the splash before the hand-over");
    // Shown as the close was handled, which the deletion follows in the same turn.
    QVERIFY2(mainWindow().isVisible(), "the main window did not show at once");
    QVERIFY(QTest::qWaitForWindowExposed(&mainWindow()));
    // Its timer went with it: no second showing or closing comes later.
    QVERIFY2(timer.isNull(), "the hand-over's timer outlived the splash");
    QVERIFY(mainWindow().isVisible());
}

void LifecycleTest::aboutIsModalAndOkHidesItForTheNextTime()
{
    showMainWindow();
    // The keyboard reaches the main window before About is shown.
    QVERIFY(typeKeys(QStringLiteral("5")));
    QTRY_COMPARE(txtRed()->text(), QStringLiteral("5"));

    QPointer<QDialog> window = showAbout();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    const QStringList contents = aboutContents(*window);
    auto *txtGreen = m_window->txtGreen();
    auto *txtHex = m_window->txtHex();
    const QString hex = txtHex->text();

    // Neither a click nor keys aimed at the main window while About is up are taken: not the
    // field's own keys, not the window's shortcuts (Cut would empty the hex field), not the menu
    // bar's access keys. The click brings About forward. Events from one client come in order,
    // so once the space that follows has pressed OK, all of them have been dealt with.
    QVERIFY(clickAt(txtGreen->mapToGlobal(txtGreen->rect().center())));
    QVERIFY(sendKeys(mainWindow(), QStringLiteral("7")));
    QVERIFY(sendKeys(mainWindow(), QStringLiteral("ctrl+x")));
    QVERIFY(sendKeys(mainWindow(), QStringLiteral("alt+h")));
    QTRY_VERIFY(window->isActiveWindow());
    QVERIFY(typeKeys(QStringLiteral("space")));
    QTRY_VERIFY2(!window->isVisible(), "the space on OK did not hide About");
    QCOMPARE(txtRed()->text(), QStringLiteral("5"));
    QCOMPARE(txtHex->text(), hex);
    QVERIFY2(!txtGreen->hasFocus(), "a click reached the main window behind About");
    QVERIFY2(!QApplication::activePopupWidget(), "a menu opened behind About");

    QVERIFY2(window, "OK unloaded About instead of hiding it");
    // Input goes back to the main window.
    mainWindow().activateWindow();
    QTRY_VERIFY(mainWindow().isActiveWindow());
    QVERIFY(typeKeys(QStringLiteral("8")));
    QTRY_COMPARE(txtRed()->text(), QStringLiteral("58"));

    // A click on OK hides it just the same, and the next About shows the same window unchanged.
    QCOMPARE(showAbout(), window.data());
    QCOMPARE(aboutContents(*window), contents);
    QTest::mouseClick(window->findChild<QPushButton *>("cmdOK"), Qt::LeftButton);
    QTRY_VERIFY(!window->isVisible());
    QVERIFY(window);
    QCOMPARE(showAbout(), window.data());
}

void LifecycleTest::enterOnOkHidesAboutAndEscapeDoesNothing()
{
    showMainWindow();
    for (const QString &key : {QStringLiteral("Return"), QStringLiteral("KP_Enter")}) {
        QPointer<QDialog> window = showAbout();
        QVERIFY(window);
        // No window manager runs here to give the new window the keyboard.
        window->activateWindow();
        QTRY_VERIFY(window->isActiveWindow());
        QCOMPARE(QApplication::focusWidget(), window->findChild<QPushButton *>("cmdOK"));

        // OK is not the cancel button.
        QVERIFY(typeKeys(QStringLiteral("Escape")));
        QVERIFY(typeKeys(QStringLiteral("shift")));
        // Both keys handled, whatever they did.
        QVERIFY(XBarrier().pass(*window));
        QVERIFY2(window && window->isVisible(), "Escape closed About");

        // A focused push button takes Enter, on the keyboard and on the keypad.
        QVERIFY(typeKeys(key));
        QTRY_VERIFY2(!window->isVisible(), qPrintable(key + QStringLiteral(" left About up")));
        QVERIFY2(window, "Enter unloaded About instead of hiding it");
        mainWindow().activateWindow();
        QTRY_VERIFY(mainWindow().isActiveWindow());
    }
}

void LifecycleTest::closeBoxUnloadsAbout()
{
    showMainWindow();
    QPointer<QDialog> first = showAbout();
    QVERIFY(first);
    // Marks this window, so that a window loaded afresh can be told from it.
    first->setProperty("firstLoad", true);

    QVERIFY(closeBox(*first));
    QTRY_VERIFY2(first.isNull(), "the close box did not unload About");
    // Input goes back to the main window.
    mainWindow().activateWindow();
    QTRY_VERIFY(mainWindow().isActiveWindow());
    QVERIFY(typeKeys(QStringLiteral("9")));
    QTRY_COMPARE(txtRed()->text(), QStringLiteral("9"));

    QPointer<QDialog> second = showAbout();
    QVERIFY(second);
    QVERIFY(!second->property("firstLoad").isValid());
    QCOMPARE(mainWindow().findChildren<QDialog *>("frmAbout").size(), 1);
}

QTEST_MAIN(LifecycleTest)
#include "lifecycle_test.moc"
