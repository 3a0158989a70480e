#include "windowframe.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QToolButton>
#include <QWindow>

#include "waylandsupport.h"

namespace {

constexpr int captionHeight = 26;
constexpr int iconSize = 16;

bool onWayland()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

constexpr Qt::WindowStates sizeChangingStates = Qt::WindowMaximized | Qt::WindowFullScreen;

} // namespace

bool drawsOwnFrames()
{
    return onWayland() && !compositorDrawsFrames();
}

WindowCaption::WindowCaption(QWidget &window) : QWidget(&window), m_window(window)
{
    setObjectName(QStringLiteral("windowCaption"));
    setFixedHeight(captionHeight);
    setAutoFillBackground(false);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(iconSize + 12, 2, 4, 2);
    layout->setSpacing(2);
    layout->addStretch();
    if (window.windowFlags() & Qt::WindowMinimizeButtonHint) {
        connect(addButton("captionMinimise", tr("Minimise"), QStyle::SP_TitleBarMinButton),
                &QToolButton::clicked, this, [this] { m_window.showMinimized(); });
    }
    connect(addButton("captionClose", tr("Close"), QStyle::SP_TitleBarCloseButton),
            &QToolButton::clicked, this, [this] { m_window.close(); });
}

QToolButton *WindowCaption::addButton(const char *name, const QString &accessibleName,
                                      const int standardIcon)
{
    auto *button = new QToolButton(this);
    button->setObjectName(QLatin1String(name));
    button->setAccessibleName(accessibleName);
    button->setToolTip(accessibleName);
    button->setIcon(style()->standardIcon(static_cast<QStyle::StandardPixmap>(standardIcon)));
    button->setAutoRaise(true);
    // The frame takes no focus: the keyboard's order through the window stays the window's own.
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(captionHeight - 4, captionHeight - 4);
    layout()->addWidget(button);
    return button;
}

bool WindowCaption::event(QEvent *event)
{
    // The title, the icon and whether the window is active are drawn: each change redraws.
    switch (event->type()) {
    case QEvent::WindowTitleChange:
    case QEvent::WindowIconChange:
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
    const bool active = m_window.isActiveWindow();
    const QPalette::ColorGroup group = active ? QPalette::Active : QPalette::Inactive;
    painter.fillRect(rect(), palette().color(group, QPalette::Window).darker(active ? 115 : 105));
    painter.setPen(palette().color(group, QPalette::Mid));
    painter.drawLine(rect().bottomLeft(), rect().bottomRight());

    const QRect iconRect(6, (height() - iconSize) / 2, iconSize, iconSize);
    m_window.windowIcon().paint(&painter, iconRect);

    // The title, centred in the whole bar as window managers do, clear of the buttons.
    const int buttonsLeft = layout()->itemAt(1)->geometry().left();
    const QRect titleRect(iconRect.right() + 6, 0, buttonsLeft - iconRect.right() - 12, height());
    painter.setPen(
        palette().color(active ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    const QString title =
        painter.fontMetrics().elidedText(m_window.windowTitle(), Qt::ElideRight, titleRect.width());
    painter.drawText(titleRect, Qt::AlignVCenter | Qt::AlignHCenter | Qt::TextSingleLine, title);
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
    if (watched == &m_window && event->type() == QEvent::WindowStateChange
        && (m_window.windowState() & sizeChangingStates))
        restoreNormalState();
    return QObject::eventFilter(watched, event);
}

void FixedSizeGuard::restoreNormalState() const
{
    m_window.setWindowState(m_window.windowState() & ~sizeChangingStates);
}
