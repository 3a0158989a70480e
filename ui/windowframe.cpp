// SPDX-FileCopyrightText: 2026 The Pavonne developers
// SPDX-License-Identifier: MIT

#include "windowframe.h"

#include <algorithm>
#include <optional>

#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QImage>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QWindow>

#include "compositorframes.h"
#include "qtplatform.h"

namespace {

// GNOME's title bar of a window that has only a title (GTK 3 under mutter at scale 1, Adwaita),
// top highlight and bottom border included; a larger title font makes it taller.
constexpr int captionHeight = 37;
constexpr int titlePadding = 8;
// Its window buttons: a round button around a symbolic icon, set in from the bar's end.
constexpr int buttonSize = 24;
constexpr int glyphSize = 16;
constexpr int buttonMargin = 6;
constexpr int buttonSpacing = 6;

constexpr Qt::WindowStates sizeChangingStates = Qt::WindowMaximized | Qt::WindowFullScreen;

QColor mixed(const QColor &from, const QColor &to, const qreal share)
{
    return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * share,
                            from.greenF() + (to.greenF() - from.greenF()) * share,
                            from.blueF() + (to.blueF() - from.blueF()) * share);
}

// The bar's colours come from the desktop's palette, not from the window's own (the main
// window's is its grey): on Adwaita's they are GNOME's, a darker gradient while the window is
// active and the window's flat colour with a greyed title while it is not.
struct CaptionColours {
    QColor top;
    QColor bottom;
    QColor border;
    QColor ink;
};

CaptionColours captionColours(const bool active)
{
    const QPalette palette = QGuiApplication::palette();
    const QColor window = palette.color(QPalette::Active, QPalette::Window);
    const QColor text = palette.color(QPalette::Active, QPalette::WindowText);
    if (active)
        return {window.darker(109), window.darker(113), window.darker(129), text};
    return {window, window, window.darker(115), mixed(text, window, 0.5)};
}

// The desktop's font in bold, as GNOME sets its titles, whatever font the window sets for its
// own controls (About's is another): each attribute is set, so that none is the window's.
QFont titleFont()
{
    const QFont desktop = QGuiApplication::font();
    QFont font(desktop.family());
    if (desktop.pointSizeF() > 0)
        font.setPointSizeF(desktop.pointSizeF());
    else
        font.setPixelSize(desktop.pixelSize());
    font.setBold(true);
    return font;
}

// The theme's symbolic icon, or none: asked for "window-close-symbolic", Qt hands on the theme's
// full-colour "window-close" where the symbolic one is missing, which would not take the ink.
QIcon symbolicThemeIcon(const char *name)
{
    const QString wanted = QLatin1String(name);
    const QIcon icon = QIcon::fromTheme(wanted);
    return icon.name() == wanted ? icon : QIcon();
}

// A window button: the theme's symbolic icon in the title's colour on a faint round face that
// darkens under the pointer and when pressed; where the theme has no such icon, the same shape
// drawn.
class CaptionButton : public QToolButton {
    Q_OBJECT

public:
    CaptionButton(QWidget *parent, const char *iconName) : QToolButton(parent), m_iconName(iconName)
    {
        setAttribute(Qt::WA_Hover);
        setFixedSize(buttonSize, buttonSize);
    }

protected:
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate)
            update();
        return QToolButton::event(event);
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor ink = captionColours(window()->isActiveWindow()).ink;
        QColor face = ink;
        face.setAlphaF(isDown() ? 0.3 : underMouse() ? 0.15 : 0.1);
        painter.setPen(Qt::NoPen);
        painter.setBrush(face);
        painter.drawEllipse(QRectF(rect()));
        const QRectF glyph(QPointF((width() - glyphSize) / 2.0, (height() - glyphSize) / 2.0),
                           QSizeF(glyphSize, glyphSize));
        // Looked up when first drawn: reading the icon theme's index takes milliseconds that the
        // start, which builds the main window behind the splash, should not spend. An icon the
        // theme names may have no picture Qt can read (an SVG without Qt's SVG module).
        if (!m_themeIcon)
            m_themeIcon = symbolicThemeIcon(m_iconName);
        const QImage themed = m_themeIcon->isNull() ? QImage() : inked(*m_themeIcon, ink);
        if (themed.isNull())
            drawGlyph(painter, glyph, ink);
        else
            painter.drawImage(glyph, themed);
    }

private:
    QImage inked(const QIcon &icon, const QColor &ink) const
    {
        QImage image = icon.pixmap(QSize(glyphSize, glyphSize), devicePixelRatioF())
                           .toImage()
                           .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(QRect(QPoint(), image.size()), ink);
        return image;
    }

    // Adwaita's shapes on their 16-pixel grid: a bar low in the box, a cross of two strokes.
    void drawGlyph(QPainter &painter, const QRectF &box, const QColor &ink) const
    {
        const qreal unit = box.width() / glyphSize;
        if (qstrcmp(m_iconName, "window-minimize-symbolic") == 0) {
            painter.fillRect(QRectF(box.x() + 4 * unit, box.y() + 10 * unit, 8 * unit, 2 * unit),
                             ink);
            return;
        }
        painter.setPen(QPen(ink, 1.5 * unit, Qt::SolidLine, Qt::FlatCap));
        const QRectF cross = box.adjusted(4.5 * unit, 4.5 * unit, -4.5 * unit, -4.5 * unit);
        painter.drawLine(cross.topLeft(), cross.bottomRight());
        painter.drawLine(cross.topRight(), cross.bottomLeft());
    }

    const char *m_iconName;
    std::optional<QIcon> m_themeIcon;
};

} // namespace

bool drawsOwnFrames()
{
    return onWayland() && !compositorDrawsFrames();
}

WindowCaption::WindowCaption(QWidget &window) : QWidget(&window), m_window(window)
{
    setObjectName(QStringLiteral("windowCaption"));
    setFont(titleFont());
    // The title's height is measured once the window is about to show (QEvent::Polish), not
    // while the program starts behind the splash: measuring loads the bold face.
    setFixedHeight(captionHeight);
    setAutoFillBackground(false);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(buttonMargin, 0, buttonMargin, 0);
    layout->setSpacing(buttonSpacing);
    layout->addStretch();
    if (window.windowFlags() & Qt::WindowMinimizeButtonHint) {
        connect(addButton("captionMinimise", tr("Minimise"), "window-minimize-symbolic"),
                &QToolButton::clicked, this, [this] { m_window.showMinimized(); });
    }
    connect(addButton("captionClose", tr("Close"), "window-close-symbolic"), &QToolButton::clicked,
            this, [this] { m_window.close(); });
}

QToolButton *WindowCaption::addButton(const char *name, const QString &accessibleName,
                                      const char *iconName)
{
    auto *button = new CaptionButton(this, iconName);
    button->setObjectName(QLatin1String(name));
    button->setAccessibleName(accessibleName);
    button->setToolTip(accessibleName);
    // The frame takes no focus: the keyboard's order through the window stays the window's own.
    button->setFocusPolicy(Qt::NoFocus);
    layout()->addWidget(button);
    return button;
}

bool WindowCaption::event(QEvent *event)
{
    // The title and whether the window is active are drawn: each change redraws.
    switch (event->type()) {
    case QEvent::Polish:
        setFixedHeight(std::max(captionHeight, fontMetrics().height() + 2 * titlePadding));
        break;
    case QEvent::WindowTitleChange:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
        update();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void WindowCaption::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const CaptionColours colours = captionColours(m_window.isActiveWindow());
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, colours.top);
    gradient.setColorAt(1, colours.bottom);
    painter.fillRect(rect(), gradient);
    // The highlight and the border are filled as whole pixels of the layout: a line would be
    // one device pixel, which at scale 2 leaves the bar's last row without it.
    painter.fillRect(QRect(0, 0, width(), 1), QColor(255, 255, 255, 204));
    painter.fillRect(QRect(0, height() - 1, width(), 1), colours.border);
    drawTitle(painter, colours.ink);
}

void WindowCaption::drawTitle(QPainter &painter, const QColor &colour) const
{
    // The title's blanks set it off a frame's left edge; centred, they would only push it aside.
    QString title = m_window.windowTitle().trimmed();
    const QFontMetricsF metrics(font());
    // Centred on the window as GNOME centres it, moved left where it would reach the buttons,
    // cut short where it fits nowhere.
    const QWidget *firstButton = layout()->itemAt(1)->widget();
    const qreal right = firstButton->x() - buttonSpacing;
    const qreal left = buttonMargin;
    qreal textWidth = metrics.horizontalAdvance(title);
    if (textWidth > right - left) {
        title = metrics.elidedText(title, Qt::ElideRight, right - left);
        textWidth = metrics.horizontalAdvance(title);
    }
    const qreal x = std::max(left, std::min((width() - textWidth) / 2, right - textWidth));
    const qreal baseline = (height() - metrics.height()) / 2 + metrics.ascent();
    painter.setPen(colour);
    painter.drawText(QPointF(x, baseline), title);
}

void WindowCaption::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_window.windowHandle()
        && m_window.windowHandle()->startSystemMove()) {
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

FixedSizeGuard::FixedSizeGuard(QWidget &window) : QObject(&window), m_window(window)
{
    window.installEventFilter(this);
}

bool FixedSizeGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != &m_window || event->type() != QEvent::WindowStateChange
        || !(m_window.windowState() & sizeChangingStates))
        return QObject::eventFilter(watched, event);
    if (!onWayland()) {
        restoreNormalState();
        return QObject::eventFilter(watched, event);
    }
    // On Wayland Qt has answered the compositor's configure already. Weston takes the state from
    // the window's next frame, and drops a request to leave it that comes before (Weston 10 and
    // 14, which then keep the window full screen): the request waits for a frame drawn once Qt
    // has applied the configure's size, which a maximised window must keep for that frame.
    if (!m_restoring) {
        m_restoring = true;
        const auto leaveAfterAFrame = [this] {
            m_restoring = false;
            m_window.repaint();
            restoreNormalState();
        };
        QMetaObject::invokeMethod(this, leaveAfterAFrame, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

void FixedSizeGuard::restoreNormalState() const
{
    m_window.setWindowState(m_window.windowState() & ~sizeChangingStates);
}

#include "windowframe.moc"
