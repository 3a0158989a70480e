// SPDX-FileCopyrightText: 2026 The Pavonne developers
// SPDX-License-Identifier: MIT

// The windows natively on Wayland under a real compositor, driven by real keys and clicks: the
// X server the compositor is nested in passes xdotool's input on to the focused Wayland window.
// A Wayland client cannot learn where its windows are on the screen, so the tests find each
// window in a picture of that X server by what the window draws, wherever the compositor put it.

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <utility>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <xcb/xcb.h>

#include "xcbcore.h"

#include "frmcolors.h"
#include "waylandbuffers.h"
#include "waylandinput.h"
#include "windowframe.h"

namespace {

// Turns the X server's own repeat of a held key on or off, for every key.
bool setServerKeyRepeat(const bool on)
{
    const XcbConnection connection(
        xcb_connect(qgetenv("PAVONNE_INPUT_DISPLAY").constData(), nullptr));
    if (xcb_connection_has_error(connection.get()))
        return false;
    const uint32_t mode = on ? XCB_AUTO_REPEAT_MODE_ON : XCB_AUTO_REPEAT_MODE_OFF;
    const XcbReply<xcb_generic_error_t> refused(xcb_request_check(
        connection.get(),
        xcb_change_keyboard_control_checked(connection.get(), XCB_KB_AUTO_REPEAT_MODE, &mode)));
    return !refused;
}

// The X server's whole screen, as the compositor last drew it there.
QImage screen()
{
    const QByteArray display = qgetenv("PAVONNE_INPUT_DISPLAY");
    xcb_connection_t *connection = xcb_connect(display.constData(), nullptr);
    QImage image;
    if (!xcb_connection_has_error(connection)) {
        const xcb_screen_t *root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        xcb_get_image_reply_t *reply = xcb_get_image_reply(
            connection,
            xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, root->root, 0, 0,
                          root->width_in_pixels, root->height_in_pixels, ~0U),
            nullptr);
        if (reply && root->root_depth == 24)
            image = QImage(xcb_get_image_data(reply), root->width_in_pixels, root->height_in_pixels,
                           QImage::Format_RGB32)
                        .copy();
        free(reply);
    }
    xcb_disconnect(connection);
    return image;
}

// The smallest rectangle of the screen that holds every run of at least `width` pixels of the
// colour, so that a stray pixel of a background's gradient does not count.
QRect areaOf(const QImage &image, const QRgb colour, const int width)
{
    QRect area;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        int run = 0;
        for (int x = 0; x < image.width(); ++x) {
            run = (line[x] & 0xFFFFFF) == (colour & 0xFFFFFF) ? run + 1 : 0;
            if (run >= width)
                area |= QRect(x - run + 1, y, run, 1);
        }
    }
    return area;
}

// Whether two pixels differ by no more than a rounding would.
bool samePixel(const QRgb p, const QRgb q)
{
    return std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                     std::abs(qBlue(p) - qBlue(q))})
        <= 8;
}

// How many pixels of two pictures of the same size differ by more than a rounding would.
int differentPixels(const QImage &a, const QImage &b)
{
    int different = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (!samePixel(a.pixel(x, y), b.pixel(x, y)))
                ++different;
    return different;
}

// Where the screen shows a picture of a window: the place most of the picture's varied runs of
// pixels are found at, so that a window partly covered by another is found as well (a flat run,
// or one the window draws twice, is found in other places too). None where fewer than three runs
// agree.
std::optional<QPoint> placeOf(const QImage &screen, const QImage &drawn)
{
    constexpr int runLength = 24;
    std::map<std::pair<int, int>, int> votes;
    for (int row = 1; row < 10; ++row) {
        const int y = drawn.height() * row / 10;
        const auto *from = reinterpret_cast<const QRgb *>(drawn.constScanLine(y));
        for (int column = 0; column < 6; ++column) {
            const int x = (drawn.width() - runLength) * column / 5;
            int changes = 0;
            for (int i = 1; i < runLength; ++i)
                changes += samePixel(from[x + i], from[x + i - 1]) ? 0 : 1;
            if (changes < 4)
                continue;
            for (int screenY = 0; screenY < screen.height(); ++screenY) {
                const auto *line = reinterpret_cast<const QRgb *>(screen.constScanLine(screenY));
                for (int screenX = 0; screenX + runLength <= screen.width(); ++screenX) {
                    int same = 0;
                    while (same < runLength && samePixel(line[screenX + same], from[x + same]))
                        ++same;
                    if (same == runLength)
                        ++votes[{screenX - x, screenY - y}];
                }
            }
        }
    }
    const auto fewerVotes = [](const auto &a, const auto &b) { return a.second < b.second; };
    const auto best = std::max_element(votes.begin(), votes.end(), fewerVotes);
    if (best == votes.end() || best->second < 3)
        return std::nullopt;
    return QPoint(best->first.first, best->first.second);
}

// The menus' access keys are left out under Weston: there the Alt of Alt+letter reaches the
// window only now and then (seen in two runs of three).
const char westonAlt[] = "Weston's x11 backend passes on Alt+letter only now and then here";

} // namespace

class WaylandWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void framesOfferOnlyWhatEachWindowAllows();
    void captionIsShownAsDrawn();
    void editingInTheMiddleOfAField_data();
    void editingInTheMiddleOfAField();
    void heldSpaceBarKeepsTheValueWhollySelected();
    void tabGoesRoundTheFieldsInOrder();
    void menusOpenAndCloseByKeyboard();
    void maximiseAndFullScreenLeaveTheWindowAsItIs();
    void splashClosedEarlyHandsOverAtOnce();
    void aboutComesForwardOnAClickOnTheMainWindow_data();
    void aboutComesForwardOnAClickOnTheMainWindow();
    // Last: it ends the application's event loop.
    void closingTheMainWindowWithAboutOpenEndsTheProgram();

private:
    // Shows the main window and waits until the compositor has given it the keyboard.
    void showMainWindow();
    QLineEdit *field(const char *name) const { return m_window->findChild<QLineEdit *>(name); }
    QDialog *about() const { return m_window->findChild<QDialog *>("frmAbout"); }
    QDialog *showAboutByKeyboard();
    // Where a window's client area is on the screen (in its pixels), found by what it draws;
    // none where it is not shown.
    static std::optional<QPoint> shownOrigin(QWidget *window);
    // Where on the screen a click reaches the first of the widgets that another window, found
    // there too, leaves partly clear: the middle of its largest clear part.
    static std::optional<QPoint> clearPointOf(const QList<QWidget *> &widgets, QWidget *other);

    std::unique_ptr<FrmColors> m_window;
};

void WaylandWindowTest::initTestCase()
{
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        QSKIP("not on Wayland: run under tests/support/on-wayland.sh");
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QFAIL("xdotool is missing: scripts/dev.sh installs it");
    // Keys go to the compositor's window only while the pointer is over it.
    QVERIFY(xdotool({QStringLiteral("mousemove"), QStringLiteral("1270"), QStringLiteral("890")}));
}

void WaylandWindowTest::init()
{
    m_window = std::make_unique<FrmColors>();
}

void WaylandWindowTest::cleanup()
{
    // The next test finds its window by what it draws, so this one must be off the screen first:
    // Weston fades a closed window out. (Nested mutter may leave the last picture of a closed
    // window on its X window until it next draws there, so nothing is waited for there.)
    const QImage drawn =
        compositor() == QLatin1String("weston") && m_window && m_window->isVisible()
        ? m_window->grab().toImage().convertToFormat(QImage::Format_RGB32)
        : QImage();
    m_window.reset();
    // Each test starts with the keyboard's focus on a window of its own.
    QTRY_VERIFY(!QGuiApplication::focusWindow());
    if (!drawn.isNull())
        QTRY_VERIFY_WITH_TIMEOUT(!placeOf(screen(), drawn), 10000);
}

void WaylandWindowTest::showMainWindow()
{
    QVERIFY2(showWithKeyboard(*m_window), "the main window did not get the keyboard");
}

QDialog *WaylandWindowTest::showAboutByKeyboard()
{
    if (!keys(QStringLiteral("alt+h"))
        || !QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }))
        return nullptr;
    if (!keys(QStringLiteral("a")))
        return nullptr;
    QDialog *window = nullptr;
    if (!QTest::qWaitFor([&] { return (window = about()) && window->isVisible(); })
        || !QTest::qWaitForWindowExposed(window))
        return nullptr;
    // A compositor may keep the keyboard on the window the user was in; the program asks.
    if (!QTest::qWaitFor([&] { return window->isActiveWindow(); }, 2000))
        window->activateWindow();
    if (!QTest::qWaitFor([&] { return window->isActiveWindow(); }, 10000))
        return nullptr;
    return window;
}

std::optional<QPoint> WaylandWindowTest::shownOrigin(QWidget *window)
{
    // What the compositor shows may be a frame behind what the window draws now.
    std::optional<QPoint> found;
    (void)QTest::qWaitFor(
        [&] {
            const QImage drawn = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
            found = placeOf(screen(), drawn);
            return found.has_value();
        },
        5000);
    return found;
}

std::optional<QPoint> WaylandWindowTest::clearPointOf(const QList<QWidget *> &widgets,
                                                      QWidget *other)
{
    const std::optional<QPoint> otherOrigin = shownOrigin(other);
    if (!otherOrigin)
        return std::nullopt;
    const auto onScreen = [](QWidget *widget, const QPoint &origin) {
        const qreal scale = widget->devicePixelRatioF();
        return QRect(origin
                         + (QPointF(widget->mapTo(widget->window(), QPoint())) * scale).toPoint(),
                     (QSizeF(widget->size()) * scale).toSize());
    };
    QRect covered = onScreen(other, *otherOrigin);
    // The frame a compositor draws (KWin's) lies round it, its title bar above.
    if (!drawsOwnFrames())
        covered.adjust(-16, -48, 16, 16);
    const auto smallerArea = [](const QRect &a, const QRect &b) {
        return a.width() * a.height() < b.width() * b.height();
    };
    for (QWidget *widget : widgets) {
        const std::optional<QPoint> origin = shownOrigin(widget->window());
        if (!origin)
            return std::nullopt;
        const QRegion clear = QRegion(onScreen(widget, *origin)).subtracted(covered);
        const auto largest = std::max_element(clear.begin(), clear.end(), smallerArea);
        if (largest != clear.end())
            return largest->center();
    }
    return std::nullopt;
}

void WaylandWindowTest::framesOfferOnlyWhatEachWindowAllows()
{
    showMainWindow();
    // KWin draws the frames it is asked for; mutter and Weston leave them to the program.
    QCOMPARE(drawsOwnFrames(), compositor() != QLatin1String("kwin"));
    const auto buttons = [](const QWidget *window) {
        QStringList names;
        for (const QToolButton *button : window->findChildren<QToolButton *>())
            if (button->window() == window && button->objectName().startsWith("caption"))
                names << button->objectName();
        names.sort();
        return names;
    };
    // No maximise on either, no minimise on About, and Qt's own frame on neither.
    const QStringList mainButtons =
        drawsOwnFrames() ? QStringList({"captionClose", "captionMinimise"}) : QStringList();
    QCOMPARE(buttons(m_window.get()), mainButtons);
    if (drawsOwnFrames())
        QCOMPARE(m_window->windowHandle()->frameMargins(), QMargins());
    if (compositor() == QLatin1String("weston"))
        QSKIP(westonAlt);
    // Shown by its command: what its frame offers does not depend on the keyboard's focus.
    m_window->findChild<QAction *>("mAbout")->trigger();
    QDialog *window = about();
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCOMPARE(buttons(window), drawsOwnFrames() ? QStringList({"captionClose"}) : QStringList());
    if (drawsOwnFrames())
        QCOMPARE(window->windowHandle()->frameMargins(), QMargins());
}

// What the compositor shows of the caption the program draws is the caption as drawn, pixel for
// pixel at the output's density (PAVONNE_OUTPUT_SCALE), its bottom border whole, active and, once
// another window has the keyboard, inactive and set apart.
void WaylandWindowTest::captionIsShownAsDrawn()
{
    if (!drawsOwnFrames())
        QSKIP("KWin draws the frame here");
    // The pointer off the bar: no button under it, and no cursor in the picture (Weston draws
    // it into its output).
    QVERIFY(xdotool({QStringLiteral("mousemove"), QStringLiteral("1270"), QStringLiteral("890")}));
    showMainWindow();
    WindowCaption *caption = m_window->findChild<WindowCaption *>("windowCaption");
    QVERIFY(caption);
    const qreal scale = m_window->devicePixelRatioF();
    QCOMPARE(scale, qEnvironmentVariableIntValue("PAVONNE_OUTPUT_SCALE") == 2 ? 2.0 : 1.0);

    // Found by the swatch's colour, to within the rounding of its middle; then exactly, where
    // the picture on the screen is the bar as drawn.
    field("txtHex")->setText(QStringLiteral("E3175D"));
    const QWidget *swatch = m_window->findChild<QWidget *>("shapeCircle");
    const QImage drawnActive = caption->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QRect found;
    QTRY_VERIFY_WITH_TIMEOUT(
        (found = areaOf(screen(), qRgb(0xE3, 0x17, 0x5D), qRound(swatch->width() * scale / 2)))
                .width()
            >= swatch->width() * scale / 2,
        5000);
    const QPoint guess = found.center()
        - (QPointF(swatch->mapTo(m_window.get(), swatch->rect().center())) * scale).toPoint()
        + (QPointF(caption->mapTo(m_window.get(), QPoint())) * scale).toPoint();
    // Where another window may cover part of the bar, no more than its pixels may differ.
    const auto shownAt = [&](const QImage &drawn, QImage *shown, const int covered) {
        const QImage picture = screen();
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx) {
                const QImage part = picture.copy(QRect(guess + QPoint(dx, dy), drawn.size()));
                if (differentPixels(part, drawn) <= covered) {
                    *shown = part;
                    return true;
                }
            }
        return false;
    };
    QImage active;
    QTRY_VERIFY2_WITH_TIMEOUT(shownAt(drawnActive, &active, 0),
                              "the caption on the screen is not as drawn", 5000);
    const int border = qRound(scale);
    for (int y = active.height() - border; y < active.height(); ++y)
        for (int x = 0; x < active.width(); ++x)
            QVERIFY2(active.pixel(x, y) == active.pixel(0, active.height() - 1),
                     qPrintable(QStringLiteral("the bottom edge breaks at %1, %2").arg(x).arg(y)));

    // The title's ink, left of the buttons, is centred on the window as GNOME centres it.
    const int buttonsLeft = qRound(caption->findChild<QWidget *>("captionMinimise")->x() * scale);
    const QRgb background = active.pixel(1, active.height() / 2);
    int inkLeft = buttonsLeft;
    int inkRight = -1;
    for (int y = border; y < active.height() - border; ++y)
        for (int x = 0; x < buttonsLeft; ++x)
            if (qGray(background) - qGray(active.pixel(x, y)) >= 100) {
                inkLeft = std::min(inkLeft, x);
                inkRight = std::max(inkRight, x);
            }
    QVERIFY2(inkRight >= 0, "no title on the screen");
    const qreal inkCentre = (inkLeft + inkRight + 1) / 2.0 / scale;
    QVERIFY2(std::abs(inkCentre - m_window->width() / 2.0) <= 1.0,
             qPrintable(QStringLiteral("the title's middle is at %1, the window's at %2")
                            .arg(inkCentre)
                            .arg(m_window->width() / 2.0)));

    // Small: Weston puts it anywhere, over the bar too.
    QWidget other(nullptr, Qt::Window | Qt::FramelessWindowHint);
    other.resize(8, 8);
    other.show();
    const int otherArea = qCeil(8 * scale) * qCeil(8 * scale);
    QTRY_VERIFY_WITH_TIMEOUT(other.isActiveWindow(), 10000);
    QTRY_VERIFY(!m_window->isActiveWindow());
    const QImage drawnInactive = caption->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QImage inactive;
    QTRY_VERIFY2_WITH_TIMEOUT(shownAt(drawnInactive, &inactive, otherArea),
                              "the inactive caption on the screen is not as drawn", 5000);
    QVERIFY2(differentPixels(active, inactive) > otherArea, "active and inactive look the same");
}

void WaylandWindowTest::editingInTheMiddleOfAField_data()
{
    QTest::addColumn<QString>("fieldName");
    QTest::addColumn<QString>("reach"); // the keys that bring the focus to the field
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("then");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("caret");

    QTest::newRow("red: 15, Left, 2") << "txtRed"
                                      << ""
                                      << "15"
                                      << "Left 2"
                                      << "125" << 2;
    QTest::newRow("blue: 123, Left, BackSpace") << "txtBlue"
                                                << "Tab Tab"
                                                << "123"
                                                << "Left BackSpace"
                                                << "13" << 1;
    QTest::newRow("hex: ab, Home, 12") << "txtHex"
                                       << "Tab Tab Tab"
                                       << "ab"
                                       << "Home 1 2"
                                       << "12ab" << 2;
}

void WaylandWindowTest::editingInTheMiddleOfAField()
{
    QFETCH(QString, fieldName);
    QFETCH(QString, reach);
    QFETCH(QString, typed);
    QFETCH(QString, then);
    QFETCH(QString, expected);
    QFETCH(int, caret);

    showMainWindow();
    QLineEdit *edit = field(fieldName.toLatin1().constData());
    if (!reach.isEmpty())
        QVERIFY(keys(reach));
    QTRY_COMPARE(QApplication::focusWidget(), edit);
    QVERIFY(typeText(typed));
    QTRY_COMPARE(edit->text(), typed);
    QVERIFY(keys(then));
    QTRY_COMPARE(edit->text(), expected);
    QCOMPARE(edit->cursorPosition(), caret);
    QVERIFY(edit->isUndoAvailable());
}

void WaylandWindowTest::heldSpaceBarKeepsTheValueWhollySelected()
{
    // A held key of a Wayland session is pressed once, and the client repeats it itself; the X
    // server the compositor is nested in must not repeat it as well, which KWin would pass on as
    // presses and releases of their own. xdotool holds the key down over a connection of its
    // own, so the server must have taken the change before it starts.
    QVERIFY2(setServerKeyRepeat(false), "the X server refused to turn its key repeat off");
    const auto repeatOn = qScopeGuard([] { setServerKeyRepeat(true); });
    showMainWindow();
    QLineEdit *txtGreen = field("txtGreen");
    QVERIFY(keys(QStringLiteral("Tab")));
    QTRY_COMPARE(QApplication::focusWidget(), txtGreen);
    QVERIFY(typeText(QStringLiteral("40")));
    QTRY_COMPARE(txtGreen->text(), QStringLiteral("40"));

    // The presses Qt repeats, and those that came as presses of their own.
    struct SpaceCounter : QObject {
        int repeats = 0;
        int presses = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::KeyPress
                && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space)
                ++(static_cast<QKeyEvent *>(event)->isAutoRepeat() ? repeats : presses);
            return false;
        }
    } counter;
    txtGreen->installEventFilter(&counter);
    QVERIFY(xdotool({QStringLiteral("keydown"), QStringLiteral("space")}));
    const bool repeated =
        QTest::qWaitFor([&] { return counter.repeats >= 3 || counter.presses >= 3; }, 5000);
    QVERIFY(xdotool({QStringLiteral("keyup"), QStringLiteral("space")}));
    if (counter.presses >= 3)
        QSKIP(qPrintable(QStringLiteral("the compositor (%1) passed the held space bar on as %2 "
                                        "presses of their own, with releases between, not as one "
                                        "held key")
                             .arg(compositor())
                             .arg(counter.presses)));
    QVERIFY2(repeated, "the held space bar did not repeat");
    QTRY_COMPARE(txtGreen->selectedText(), QStringLiteral("40"));
    QCOMPARE(txtGreen->text(), QStringLiteral("40"));
}

void WaylandWindowTest::tabGoesRoundTheFieldsInOrder()
{
    showMainWindow();
    const QList<QLineEdit *> order {field("txtGreen"), field("txtBlue"), field("txtHex"),
                                    field("txtRed")};
    for (QLineEdit *next : order) {
        QVERIFY(keys(QStringLiteral("Tab")));
        QTRY_COMPARE(QApplication::focusWidget(), next);
        QCOMPARE(next->selectedText(), next->text());
    }
    QVERIFY(keys(QStringLiteral("shift+Tab")));
    QTRY_COMPARE(QApplication::focusWidget(), field("txtHex"));
}

void WaylandWindowTest::menusOpenAndCloseByKeyboard()
{
    showMainWindow();
    if (compositor() == QLatin1String("weston"))
        QSKIP(westonAlt);
    // Whether Escape came with Alt held after Alt's release had come: the compositor then sent
    // the release with no new state of the modifiers (wl_keyboard.modifiers), and Qt goes on
    // holding Alt. Nested mutter 48 does so now and then once a menu has taken the keyboard, to
    // a GTK 3 menu as well.
    struct AltWatch : QObject {
        bool released = false;
        bool escapeWithAlt = false;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (!watched->isWindowType()
                || (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease))
                return false;
            const auto *key = static_cast<QKeyEvent *>(event);
            if (event->type() == QEvent::KeyRelease && key->key() == Qt::Key_Alt)
                released = true;
            if (event->type() == QEvent::KeyPress && key->key() == Qt::Key_Escape && released
                && key->modifiers().testFlag(Qt::AltModifier))
                escapeWithAlt = true;
            return false;
        }
    } altWatch;
    qApp->installEventFilter(&altWatch);
    const auto removeWatch = qScopeGuard([&altWatch] { qApp->removeEventFilter(&altWatch); });
    for (const QString &menu :
         {QStringLiteral("alt+f"), QStringLiteral("alt+e"), QStringLiteral("alt+h")}) {
        altWatch.released = altWatch.escapeWithAlt = false;
        QVERIFY(keys(menu));
        QTRY_VERIFY2(QApplication::activePopupWidget(), qPrintable(menu + " opened no menu"));
        QVERIFY(keys(QStringLiteral("Escape Escape")));
        if (!QTest::qWaitFor([] { return !QApplication::activePopupWidget(); })
            && altWatch.escapeWithAlt)
            QSKIP(qPrintable(QStringLiteral("the compositor (%1) sent the release of the Alt of %2 "
                                            "with no wl_keyboard.modifiers after the menu took the "
                                            "keyboard: Alt stayed held, and Escape came as "
                                            "Alt+Escape")
                                 .arg(compositor(), menu)));
        QTRY_VERIFY(!QApplication::activePopupWidget());
        QTRY_VERIFY(m_window->isActiveWindow());
    }
    // Help, About, and Enter on its OK.
    QPointer<QDialog> window = showAboutByKeyboard();
    QVERIFY(window);
    QTRY_COMPARE(QApplication::focusWidget(), window->findChild<QPushButton *>("cmdOK"));
    QVERIFY(keys(QStringLiteral("Return")));
    QTRY_VERIFY(!window->isVisible());
    QVERIFY(window);
    QTRY_VERIFY(m_window->isActiveWindow());
    // Edit, Cut by its access key: the hex value leaves the field.
    QVERIFY(keys(QStringLiteral("alt+e")));
    QTRY_VERIFY(QApplication::activePopupWidget());
    QVERIFY(keys(QStringLiteral("t")));
    QTRY_COMPARE(field("txtHex")->text(), QString());
}

void WaylandWindowTest::maximiseAndFullScreenLeaveTheWindowAsItIs()
{
    // Each compositor's own shortcuts. Weston maximises and full-screens a window of a fixed size
    // all the same. Its maximise (Super+Shift+M) is left out before Qt 6.8: Qt 6.4 answers it
    // with the window's own size, which Weston takes for a protocol error and ends the
    // connection.
    QStringList shortcuts;
    if (compositor() == QLatin1String("mutter")) {
        shortcuts = {QStringLiteral("super+Up")};
    } else if (compositor() == QLatin1String("kwin")) {
        shortcuts = {QStringLiteral("super+Page_Up")};
    } else {
        shortcuts = {QStringLiteral("super+shift+f")};
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
        shortcuts << QStringLiteral("super+shift+m");
#endif
    }

    showMainWindow();
    const QSize size = m_window->size();
    const std::optional<QPoint> origin = shownOrigin(m_window.get());
    QVERIFY2(origin, "the main window is not on the screen");
    QLineEdit *txtRed = field("txtRed");
    for (const QString &shortcut : shortcuts) {
        QVERIFY(keys(shortcut));
        // A key typed after the shortcut arrives after the compositor's answer to it.
        QVERIFY(typeText(QStringLiteral("1")));
        QTRY_VERIFY(txtRed->text().endsWith(QLatin1Char('1')));
        QTRY_VERIFY2(!(m_window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)),
                     qPrintable(shortcut + " left the window maximised or full screen"));
        QTRY_COMPARE(m_window->size(), size);
        // And the compositor shows it so: where it was, not set on a screen of its own.
        QTRY_COMPARE_WITH_TIMEOUT(shownOrigin(m_window.get()).value_or(QPoint(-1, -1)), *origin,
                                  10000);
    }
}

void WaylandWindowTest::aboutComesForwardOnAClickOnTheMainWindow_data()
{
    QTest::addColumn<QString>("minimise"); // the compositor's shortcut that minimises About first

    QTest::newRow("About in front") << QString();
    if (compositor() == QLatin1String("mutter"))
        QTest::newRow("About minimised by Super+H") << QStringLiteral("super+h");
    else if (compositor() == QLatin1String("kwin"))
        QTest::newRow("About minimised by Meta+Page Down") << QStringLiteral("super+Next");
}

void WaylandWindowTest::aboutComesForwardOnAClickOnTheMainWindow()
{
    QFETCH(QString, minimise);
    constexpr int tries = 30;
    // Enough to tell a fault that comes now and then from one that always does.
    constexpr int maxFailures = 10;

    showMainWindow();
    QLineEdit *txtRed = field("txtRed");
    QPointer<QDialog> window;
    if (compositor() == QLatin1String("weston")) {
        m_window->findChild<QAction *>("mAbout")->trigger();
        window = about();
        QVERIFY(window && QTest::qWaitForWindowExposed(window));
        QTRY_VERIFY_WITH_TIMEOUT(window->isActiveWindow(), 10000);
    } else {
        window = showAboutByKeyboard();
    }
    QVERIFY(window);
    // The red field where About leaves it clear, or else the rest of the main window: the
    // compositor may put About over any part of it (mutter 48 centres it there).
    const std::optional<QPoint> onMainWindow =
        clearPointOf({txtRed, m_window->centralWidget()}, window);
    QVERIFY2(onMainWindow, "the main window and About are not both on the screen");

    const QString red = txtRed->text();

    // Which window each key reached, in order, and how often About lost the keyboard.
    struct Watch : QObject {
        QPointer<QDialog> about;
        QStringList keysReached;
        int deactivations = 0;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::KeyPress && watched->isWindowType())
                keysReached << watched->objectName();
            if (event->type() == QEvent::WindowDeactivate && watched == about)
                ++deactivations;
            return false;
        }
    } watch;
    watch.about = window;
    qApp->installEventFilter(&watch);
    const auto removeWatch = qScopeGuard([&watch] { qApp->removeEventFilter(&watch); });

    // Each try goes on after one that failed, so that the failure tells how often it happens.
    QStringList behind; // the tries after which About stayed behind
    QStringList strayKey; // and those after which the key went elsewhere
    for (int attempt = 1; attempt <= tries && behind.size() + strayKey.size() < maxFailures;
         ++attempt) {
        const QString where = QStringLiteral("try %1: ").arg(attempt);
        if (!minimise.isEmpty()) {
            // On a busy machine the compositor now and then lets a shortcut pass: it is pressed
            // again once, as a user would.
            const int before = watch.deactivations;
            QVERIFY(keys(minimise));
            if (!QTest::qWaitFor([&] { return watch.deactivations > before; }, 3000))
                QVERIFY(keys(minimise));
            QTRY_VERIFY2(watch.deactivations > before,
                         qPrintable(where + "the shortcut left About active"));
        }
        QVERIFY(click(*onMainWindow));
        if (!QTest::qWaitFor([&] { return window->isActiveWindow(); }, 3000)) {
            behind << QString::number(attempt);
            continue;
        }
        // A key typed now goes where the keyboard is once every request has been answered.
        watch.keysReached.clear();
        QVERIFY(keys(QStringLiteral("shift")));
        QTRY_VERIFY2(!watch.keysReached.isEmpty(), qPrintable(where + "the key reached no window"));
        if (watch.keysReached != QStringList({QStringLiteral("frmAboutWindow")}))
            strayKey << QString::number(attempt) + QLatin1Char(':')
                    + watch.keysReached.join(QLatin1Char(','));
    }
    QVERIFY2(behind.isEmpty() && strayKey.isEmpty(),
             qPrintable(QStringLiteral("About stayed behind after tries %1; the key went elsewhere "
                                       "after tries %2")
                            .arg(behind.join(QLatin1Char(' ')), strayKey.join(QLatin1Char(' ')))));
    // The clicks reached nothing of the main window's.
    QCOMPARE(txtRed->text(), red);
}

void WaylandWindowTest::splashClosedEarlyHandsOverAtOnce()
{
    if (compositor() == QLatin1String("weston"))
        QSKIP("Weston has no shortcut that closes a window, and the splash has no frame");
    m_window->load();
    QPointer<QWidget> splash = m_window->findChild<QWidget *>("frmSplash");
    QVERIFY(splash);
    QVERIFY(QTest::qWaitForWindowExposed(splash));
    QTRY_VERIFY_WITH_TIMEOUT(splash->isActiveWindow(), 1500);
    QVERIFY(keys(QStringLiteral("alt+F4")));
    QTRY_VERIFY2(splash.isNull(), "the compositor's close did not close the splash");
    // Long before the hand-over's two seconds would have come.
    QTRY_VERIFY_WITH_TIMEOUT(m_window->isVisible(), 1000);
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void WaylandWindowTest::closingTheMainWindowWithAboutOpenEndsTheProgram()
{
    if (!drawsOwnFrames())
        QSKIP("KWin draws the frame here: the program has no close box of its own to click");
    if (compositor() == QLatin1String("weston"))
        QSKIP(westonAlt);
    showMainWindow();
    QDialog *window = showAboutByKeyboard();
    QVERIFY(window);
    const std::optional<QPoint> closeBox =
        clearPointOf({m_window->findChild<QToolButton *>("captionClose")}, window);
    QVERIFY2(closeBox, "the main window's close box is not on the screen beside About");
    // The main window's close box, clicked while About blocks the rest of it.
    QTimer::singleShot(0, this, [closeBox] { click(*closeBox); });
    QTimer::singleShot(10000, this, [] { QCoreApplication::exit(99); });
    QCOMPARE(QApplication::exec(), 0);
}

// The windows as the program starts them: painted by the CPU, without Qt's GPU buffers.
int main(int argc, char *argv[])
{
    keepWaylandWindowsInSharedMemory();
    QApplication application(argc, argv);
    WaylandWindowTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "wayland_window_test.moc"
