// SPDX-FileCopyrightText: 2026 The Pavonne developers
// SPDX-License-Identifier: MIT

// Screenshots of the windows as the X server shows them, saved as PNG into the build tree
// (screenshots/) for a person to look at: the main window with a colour and with an error, the
// splash and the About window.

#include <memory>

#include <QAction>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QScreen>
#include <QTest>

#include "frmcolors.h"

namespace {

// What the display holds in the window's place, read back from the server after a repaint.
QImage screenshot(QWidget &window)
{
    window.repaint();
    return window.screen()->grabWindow(window.winId()).toImage();
}

bool save(const QImage &image, const QString &name)
{
    const QDir directory(QStringLiteral(PAVONNE_SCREENSHOTS));
    return QDir().mkpath(directory.path()) && image.save(directory.filePath(name), "PNG");
}

} // namespace

class ScreenshotTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void mainWindowWithAColour();
    void mainWindowWithAnError();
    void splash();
    void about();

private:
    void showMainWindow();
    void typeHex(const QString &text) const;

    std::unique_ptr<FrmColors> m_window;
};

void ScreenshotTest::init()
{
    m_window = std::make_unique<FrmColors>();
}

void ScreenshotTest::cleanup()
{
    m_window.reset();
}

void ScreenshotTest::showMainWindow()
{
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_window->activateWindow();
    QTRY_VERIFY(m_window->isActiveWindow());
}

void ScreenshotTest::typeHex(const QString &text) const
{
    auto *txtHex = m_window->findChild<QLineEdit *>("txtHex");
    txtHex->setFocus(Qt::TabFocusReason);
    txtHex->selectAll();
    QTest::keyClicks(txtHex, text);
    QCOMPARE(txtHex->text(), text);
}

void ScreenshotTest::mainWindowWithAColour()
{
    showMainWindow();
    typeHex(QStringLiteral("FF8000"));

    const QImage image = screenshot(*m_window);
    QVERIFY(save(image, QStringLiteral("main-colour.png")));
    // The swatch on the display really is the typed colour.
    const QWidget *swatch = m_window->findChild<QWidget *>("shapeCircle");
    const QPoint middle = swatch->mapTo(m_window.get(), swatch->rect().center());
    QCOMPARE(image.pixelColor(middle * image.devicePixelRatio()), QColor(255, 128, 0));
}

void ScreenshotTest::mainWindowWithAnError()
{
    showMainWindow();
    typeHex(QStringLiteral("12x"));

    QVERIFY(save(screenshot(*m_window), QStringLiteral("main-error.png")));
    // The bold "Message:" is wider than the regular one; it must not run under the box.
    const auto *labelMsg = m_window->findChild<QLabel *>("labelMsg");
    const auto *msgBox = m_window->findChild<QLabel *>("MsgBox");
    QVERIFY(labelMsg->font().bold());
    QVERIFY(labelMsg->geometry().right() < msgBox->geometry().left());
    QVERIFY(labelMsg->geometry().left()
            > m_window->findChild<QLineEdit *>("txtHex")->geometry().right());
}

void ScreenshotTest::splash()
{
    m_window->load();
    auto *splash = m_window->findChild<QWidget *>("frmSplash");
    QVERIFY(splash);
    QVERIFY(QTest::qWaitForWindowExposed(splash));

    QVERIFY(save(screenshot(*splash), QStringLiteral("splash.png")));
    // Done with it before the main window goes, as the program is.
    QTRY_VERIFY_WITH_TIMEOUT(m_window->isVisible(), 6000);
}

void ScreenshotTest::about()
{
    showMainWindow();
    m_window->findChild<QAction *>("mAbout")->trigger();
    auto *about = m_window->findChild<QWidget *>("frmAbout");
    QVERIFY(about);
    QVERIFY(QTest::qWaitForWindowExposed(about));

    QVERIFY(save(screenshot(*about), QStringLiteral("about.png")));
    // Each caption shows its whole text inside the window; the picture has no text.
    for (const QLabel *label : about->findChildren<QLabel *>()) {
        if (label->text().isEmpty())
            continue;
        QVERIFY2(about->rect().contains(QRect(label->pos(), label->sizeHint())),
                 qPrintable(label->objectName() + QStringLiteral(" runs past the window's edge")));
    }
}

QTEST_MAIN(ScreenshotTest)
#include "screenshots_test.moc"
