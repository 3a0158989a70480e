// SPDX-FileCopyrightText: 2026 The Pavonne developers
// SPDX-License-Identifier: MIT

// The windows on a screen of twice the usual density (QT_SCALE_FACTOR=2, set by the test's
// command): each is twice as large in device pixels with the same layout, its pictures come from
// their @2x siblings, and no caption is cut. Screenshots go to PAVONNE_SCREENSHOTS.

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QMenuBar>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include "frmcolors.h"

namespace {

constexpr qreal scale = 2;

QWidget *topLevel(const QString &objectName)
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == objectName && widget->isVisible())
            return widget;
    }
    return nullptr;
}

// What the X server holds for the window, in device pixels, saved for a look by eye.
QImage grabWindow(QWidget *window, const QString &fileName)
{
    const QPixmap grab = window->screen()->grabWindow(window->winId());
    const QImage image = grab.toImage();
    const QDir directory(QStringLiteral(PAVONNE_SCREENSHOTS));
    directory.mkpath(QStringLiteral("."));
    image.save(directory.filePath(fileName));
    return image;
}

// The picture control shows the @2x picture pixel for pixel, not the 1x one blown up.
void verifyCrispPicture(QWidget *window, const QString &resource2x)
{
    const auto *image1 = window->findChild<QLabel *>(QStringLiteral("Image1"));
    QVERIFY(image1);
    const QPixmap shown = image1->pixmap();
    QCOMPARE(shown.devicePixelRatio(), scale);
    const QImage expected = QImage(resource2x).convertToFormat(QImage::Format_ARGB32);
    QVERIFY(!expected.isNull());
    QCOMPARE(shown.toImage().convertToFormat(QImage::Format_ARGB32), expected);
}

// Every caption and button text fits its control, and every control its window.
void verifyTextUncut(QWidget *window)
{
    const QRect windowRect = window->rect();
    for (const QLabel *label : window->findChildren<QLabel *>()) {
        if (label->text().isEmpty() || !label->isVisible())
            continue;
        const QRect inWindow(label->mapTo(window, QPoint(0, 0)), label->size());
        const int textWidth = label->fontMetrics().horizontalAdvance(label->text());
        QVERIFY2(textWidth <= label->contentsRect().width(),
                 qPrintable(QStringLiteral("%1 (\"%2\") is %3 px wide for text of %4 px")
                                .arg(label->objectName(), label->text())
                                .arg(label->contentsRect().width())
                                .arg(textWidth)));
        QVERIFY2(windowRect.contains(inWindow),
                 qPrintable(QStringLiteral("%1 (\"%2\") reaches past the window's edge")
                                .arg(label->objectName(), label->text())));
    }
    for (const QPushButton *button : window->findChildren<QPushButton *>()) {
        QVERIFY2(button->fontMetrics().horizontalAdvance(button->text()) < button->width(),
                 qPrintable(button->objectName()));
    }
}

// The window keeps its size in layout units, so on the screen it is twice as large.
void verifyTwiceAsLarge(QWidget *window, const QImage &grab, const QSize &designSize)
{
    QCOMPARE(window->size(), designSize);
    QCOMPARE(window->devicePixelRatio(), scale);
    QCOMPARE(grab.size(), designSize * scale);
}

} // namespace

class HighDpiTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void windowsAtTwiceTheDensity();
};

void HighDpiTest::initTestCase()
{
    QVERIFY2(qApp->devicePixelRatio() == scale, "run with QT_SCALE_FACTOR=2");
}

void HighDpiTest::windowsAtTwiceTheDensity()
{
    FrmColors frmColors;
    frmColors.load();

    QWidget *splash = nullptr;
    QVERIFY(QTest::qWaitFor([&] { return (splash = topLevel(QStringLiteral("frmSplash"))); }));
    QVERIFY(QTest::qWaitForWindowExposed(splash));
    verifyTwiceAsLarge(splash, grabWindow(splash, QStringLiteral("splash-scale2.png")),
                       QSize(320, 92));
    verifyCrispPicture(splash, QStringLiteral(":/pictures/splash@2x.png"));

    QVERIFY(QTest::qWaitForWindowExposed(&frmColors, 10000));
    // The menu bar's height follows the font; the client area under it is fixed.
    QCOMPARE(frmColors.centralWidget()->size(), QSize(459, 156));
    verifyTwiceAsLarge(&frmColors, grabWindow(&frmColors, QStringLiteral("main-scale2.png")),
                       QSize(459, 156 + frmColors.menuBar()->height()));
    verifyTextUncut(&frmColors);

    auto *about = frmColors.findChild<QAction *>(QStringLiteral("mAbout"));
    QVERIFY(about);
    about->trigger();
    QWidget *frmAbout = nullptr;
    QVERIFY(QTest::qWaitFor([&] { return (frmAbout = topLevel(QStringLiteral("frmAbout"))); }));
    QVERIFY(QTest::qWaitForWindowExposed(frmAbout));
    verifyTwiceAsLarge(frmAbout, grabWindow(frmAbout, QStringLiteral("about-scale2.png")),
                       QSize(294, 218));
    verifyCrispPicture(frmAbout, QStringLiteral(":/pictures/about@2x.png"));
    verifyTextUncut(frmAbout);
}

QTEST_MAIN(HighDpiTest)
#include "highdpi_test.moc"
