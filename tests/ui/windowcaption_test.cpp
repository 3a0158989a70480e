// SPDX-FileCopyrightText: 2026 The Pavonne developers
// SPDX-License-Identifier: MIT

// The caption bar the program draws where a Wayland compositor draws none, drawn here on X so
// that its pixels can be read: GNOME's look (a bold title centred on the window, round buttons
// with symbolic icons, the bar and the title apart while the window is inactive) and a whole
// bottom edge at any scale. Run at scale 1 and, by the second test command, at QT_SCALE_FACTOR=2;
// the checks hold for any font. Pictures of the bar go to PAVONNE_SCREENSHOTS.

#include <cmath>
#include <memory>

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "windowframe.h"

namespace {

// The main window's title, blanks and all.
const QString mainTitle = QStringLiteral(" Pavonne:  Version 1.0");

// A window laid out as the program's are where it draws its own frame: the caption across the
// top, a fixed client area under it.
struct FramedWindow {
    explicit FramedWindow(const QString &title, const Qt::WindowFlags buttons)
        : window(std::make_unique<QWidget>(nullptr, Qt::Window | Qt::FramelessWindowHint | buttons))
    {
        window->setWindowTitle(title);
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        caption = new WindowCaption(*window);
        layout->addWidget(caption);
        auto *client = new QWidget;
        client->setFixedSize(459, 100);
        layout->addWidget(client);
        window->move(40, 40);
    }

    QToolButton *button(const char *name) const { return caption->findChild<QToolButton *>(name); }

    std::unique_ptr<QWidget> window;
    WindowCaption *caption = nullptr;
};

int distance(const QRgb a, const QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b))
        + std::abs(qBlue(a) - qBlue(b));
}

// The bar as drawn, in device pixels.
QImage grabbed(QWidget *widget)
{
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

void save(const QImage &image, const QString &name)
{
    const QDir directory(QStringLiteral(PAVONNE_SCREENSHOTS));
    directory.mkpath(QStringLiteral("."));
    image.save(directory.filePath(
        QStringLiteral("%1-scale%2.png").arg(name).arg(qRound(image.devicePixelRatio()))));
}

// Where the title's ink is, in device pixels: the pixels left of the buttons that stand out from
// the bar's background by at least half the contrast of the darkest one.
struct Ink {
    QRect area;
    QRgb darkest = 0;
};

Ink titleInk(const QImage &bar, const int buttonsLeft)
{
    const QRgb background = bar.pixel(1, bar.height() / 2);
    int strongest = 0;
    for (int y = 1; y < bar.height() - 1; ++y)
        for (int x = 0; x < buttonsLeft; ++x)
            strongest = std::max(strongest, distance(bar.pixel(x, y), background));
    Ink ink;
    for (int y = 1; y < bar.height() - 1; ++y) {
        for (int x = 0; x < buttonsLeft; ++x) {
            const int contrast = distance(bar.pixel(x, y), background);
            if (contrast * 2 >= strongest)
                ink.area |= QRect(x, y, 1, 1);
            if (contrast == strongest)
                ink.darkest = bar.pixel(x, y);
        }
    }
    return ink;
}

bool activate(QWidget *window)
{
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

} // namespace

class WindowCaptionTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void titleIsBoldAndCentredOnTheWindow_data();
    void titleIsBoldAndCentredOnTheWindow();
    void activeAndInactiveStandApart();
    void buttonsAreRoundWithSymbolicGlyphs();
    void buttonsTakeTheThemesSymbolicIcons();
    void bottomEdgeIsWhole();
};

void WindowCaptionTest::initTestCase()
{
    // Without a theme that has the symbolic icons, the drawn ones are checked.
    QIcon::setThemeSearchPaths({});
}

void WindowCaptionTest::titleIsBoldAndCentredOnTheWindow_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<Qt::WindowFlags>("buttons");
    QTest::newRow("main window: minimise and close")
        << mainTitle << Qt::WindowFlags(Qt::WindowMinimizeButtonHint);
    QTest::newRow("About: close alone") << QStringLiteral("  About Pavonne") << Qt::WindowFlags();
}

void WindowCaptionTest::titleIsBoldAndCentredOnTheWindow()
{
    QFETCH(QString, title);
    QFETCH(Qt::WindowFlags, buttons);
    FramedWindow framed(title, buttons);
    framed.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(framed.window.get()));
    QVERIFY(activate(framed.window.get()));

    const QImage bar = grabbed(framed.caption);
    const qreal scale = bar.devicePixelRatio();
    const QToolButton *first = framed.button(buttons ? "captionMinimise" : "captionClose");
    QVERIFY(first);
    const Ink ink = titleInk(bar, qRound(first->x() * scale));
    QVERIFY2(!ink.area.isEmpty(), "no title drawn");

    // Centred on the window, not in the room beside an icon or the buttons: GNOME centres it.
    const qreal inkCentre = (ink.area.left() + ink.area.right() + 1) / 2.0 / scale;
    const qreal windowCentre = framed.window->width() / 2.0;
    QVERIFY2(std::abs(inkCentre - windowCentre) <= 1.0,
             qPrintable(QStringLiteral("the title's middle is at %1, the window's at %2")
                            .arg(inkCentre)
                            .arg(windowCentre)));

    // As wide as the text in the bold weight, not the regular one, whatever the font.
    QFont bold = QApplication::font();
    bold.setBold(true);
    QFont regular = bold;
    regular.setBold(false);
    const qreal inkWidth = ink.area.width() / scale;
    const qreal boldWidth = QFontMetricsF(bold).tightBoundingRect(title.trimmed()).width();
    const qreal regularWidth = QFontMetricsF(regular).tightBoundingRect(title.trimmed()).width();
    QVERIFY2(boldWidth - regularWidth >= 4, "the font has no bold weight wider than its regular");
    QVERIFY2(std::abs(inkWidth - boldWidth) < std::abs(inkWidth - regularWidth),
             qPrintable(QStringLiteral("the title is %1 px wide: bold is %2, regular %3")
                            .arg(inkWidth)
                            .arg(boldWidth)
                            .arg(regularWidth)));
}

void WindowCaptionTest::activeAndInactiveStandApart()
{
    FramedWindow framed(mainTitle, Qt::WindowMinimizeButtonHint);
    FramedWindow other(QStringLiteral("Other"), {});
    other.window->move(40, 300);
    framed.window->show();
    other.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(framed.window.get()));
    QVERIFY(QTest::qWaitForWindowExposed(other.window.get()));
    const int buttonsLeft = framed.button("captionMinimise")->x();

    QVERIFY(activate(framed.window.get()));
    const QImage active = grabbed(framed.caption);
    QVERIFY(activate(other.window.get()));
    QVERIFY(!framed.window->isActiveWindow());
    const QImage inactive = grabbed(framed.caption);
    save(active, QStringLiteral("caption-active"));
    save(inactive, QStringLiteral("caption-inactive"));

    const int middle = active.height() / 2;
    QVERIFY2(distance(active.pixel(1, middle), inactive.pixel(1, middle)) >= 15,
             "the bar's background is the same active and inactive");
    const int scaledLeft = qRound(buttonsLeft * active.devicePixelRatio());
    QVERIFY2(distance(titleInk(active, scaledLeft).darkest, titleInk(inactive, scaledLeft).darkest)
                 >= 60,
             "the title's colour is the same active and inactive");
}

void WindowCaptionTest::buttonsAreRoundWithSymbolicGlyphs()
{
    FramedWindow framed(mainTitle, Qt::WindowMinimizeButtonHint);
    framed.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(framed.window.get()));
    QVERIFY(activate(framed.window.get()));
    const QImage bar = grabbed(framed.caption);
    const qreal scale = bar.devicePixelRatio();
    save(bar, QStringLiteral("caption-buttons"));

    // At a point in the button's square, in layout units from its top-left corner.
    const auto at = [&](const QToolButton *button, const qreal x, const qreal y) {
        return bar.pixel(qFloor((button->x() + x) * scale), qFloor((button->y() + y) * scale));
    };
    struct Glyph {
        const char *name;
        QPointF inked;
        QPointF clear;
    };
    // Where each of GNOME's glyphs has ink and where it has none, in its 16-unit box.
    const Glyph glyphs[] = {{"captionMinimise", {8, 11}, {8, 7}}, {"captionClose", {8, 8}, {8, 5}}};
    for (const Glyph &glyph : glyphs) {
        const QToolButton *button = framed.button(glyph.name);
        QVERIFY(button);
        const QPointF box((button->width() - 16) / 2.0, (button->height() - 16) / 2.0);
        // The bar's own colour beside the button, at the same height.
        const auto background = [&](const qreal y) { return at(button, -2, y); };
        const QPointF clear = box + glyph.clear;
        const QRgb face = at(button, clear.x(), clear.y());
        // Round: the square's corner is the bar's, the face inside it sets the button apart.
        QVERIFY2(distance(at(button, 0.5, 0.5), background(0.5)) <= 6, glyph.name);
        QVERIFY2(distance(face, background(clear.y())) >= 10, glyph.name);
        // A bare glyph on the face, no box drawn round it as Qt's title bar buttons have.
        QVERIFY2(distance(at(button, box.x() + 1.5, box.y() + 1.5), face) <= 6, glyph.name);
        QVERIFY2(distance(at(button, box.x() + 14.5, box.y() + 14.5), face) <= 6, glyph.name);
        QVERIFY2(distance(at(button, box.x() + glyph.inked.x(), box.y() + glyph.inked.y()), face)
                     >= 200,
                 glyph.name);
    }
}

void WindowCaptionTest::buttonsTakeTheThemesSymbolicIcons()
{
    // A theme with a symbolic close icon of its own shape (a square) and, for minimise, only
    // the full-colour icon Qt would fall back on (red), which a title bar cannot ink.
    QTemporaryDir themes;
    QVERIFY(themes.isValid());
    const QDir theme(themes.filePath(QStringLiteral("captiontest")));
    QVERIFY(theme.mkpath(QStringLiteral("16x16")));
    QFile index(theme.filePath(QStringLiteral("index.theme")));
    QVERIFY(index.open(QIODevice::WriteOnly));
    index.write("[Icon Theme]\nName=captiontest\nDirectories=16x16\n\n[16x16]\nSize=16\n"
                "Type=Fixed\n");
    index.close();
    QImage square(16, 16, QImage::Format_ARGB32);
    square.fill(Qt::transparent);
    QPainter(&square).fillRect(QRect(3, 3, 10, 10), QColor(0x2e, 0x34, 0x36));
    QVERIFY(square.save(theme.filePath(QStringLiteral("16x16/window-close-symbolic.png"))));
    QImage red(16, 16, QImage::Format_ARGB32);
    red.fill(Qt::red);
    QVERIFY(red.save(theme.filePath(QStringLiteral("16x16/window-minimize.png"))));
    const QString themeName = QIcon::themeName();
    QIcon::setThemeSearchPaths({themes.path()});
    QIcon::setThemeName(QStringLiteral("captiontest"));
    const auto restore = qScopeGuard([&] {
        QIcon::setThemeName(themeName);
        QIcon::setThemeSearchPaths({});
    });

    FramedWindow framed(mainTitle, Qt::WindowMinimizeButtonHint);
    framed.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(framed.window.get()));
    QVERIFY(activate(framed.window.get()));
    const QImage bar = grabbed(framed.caption);
    const qreal scale = bar.devicePixelRatio();
    const QToolButton *close = framed.button("captionClose");
    const QToolButton *minimise = framed.button("captionMinimise");
    const auto at = [&](const QToolButton *button, const qreal x, const qreal y) {
        return bar.pixel(qFloor((button->x() + (button->width() - 16) / 2.0 + x) * scale),
                         qFloor((button->y() + (button->height() - 16) / 2.0 + y) * scale));
    };
    const QRgb title = titleInk(bar, qRound(minimise->x() * scale)).darkest;
    // The theme's square, inked in the title's colour, in place of the drawn cross.
    for (const QPointF &point : {QPointF(4, 4), QPointF(11.5, 4), QPointF(4, 11.5), QPointF(8, 8)})
        QVERIFY2(distance(at(close, point.x(), point.y()), title) <= 30,
                 qPrintable(QStringLiteral("at %1, %2").arg(point.x()).arg(point.y())));
    // The drawn bar, not the theme's red icon.
    for (int y = 0; y < bar.height(); ++y)
        for (int x = qFloor(minimise->x() * scale); x < qCeil((minimise->x() + 24) * scale); ++x)
            QVERIFY2(qRed(bar.pixel(x, y)) - qGreen(bar.pixel(x, y)) < 40,
                     "the minimise button shows the theme's full-colour icon");
    QVERIFY(distance(at(minimise, 8, 11), title) <= 30);
}

void WindowCaptionTest::bottomEdgeIsWhole()
{
    FramedWindow framed(mainTitle, Qt::WindowMinimizeButtonHint);
    framed.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(framed.window.get()));
    for (const bool active : {true, false}) {
        FramedWindow other(QStringLiteral("Other"), {});
        if (active) {
            QVERIFY(activate(framed.window.get()));
        } else {
            other.window->move(40, 300);
            other.window->show();
            QVERIFY(QTest::qWaitForWindowExposed(other.window.get()));
            QVERIFY(activate(other.window.get()));
        }
        const QImage bar = grabbed(framed.caption);
        const int scale = qRound(bar.devicePixelRatio());
        // The border takes the bar's last layout pixel whole: every device row of it, edge to
        // edge, in one colour that sets it off from the bar above it.
        const QRgb border = bar.pixel(0, bar.height() - 1);
        for (int y = bar.height() - scale; y < bar.height(); ++y)
            for (int x = 0; x < bar.width(); ++x)
                QVERIFY2(bar.pixel(x, y) == border,
                         qPrintable(QStringLiteral("%1: the bottom edge breaks at %2, %3")
                                        .arg(active ? "active" : "inactive")
                                        .arg(x)
                                        .arg(y)));
        QVERIFY2(distance(bar.pixel(1, bar.height() - scale - 1), border) >= 15,
                 active ? "active: no border at the bottom" : "inactive: no border at the bottom");
    }
}

QTEST_MAIN(WindowCaptionTest)
#include "windowcaption_test.moc"
