#include "inputblock.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventPoint>
#include <QPointerEvent>
#include <QWidget>
#include <QWindow>

namespace {

bool isUserInput(const QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::NativeGesture:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

bool bringsForward(const QEvent::Type type)
{
    return type == QEvent::MouseButtonPress || type == QEvent::TouchBegin
        || type == QEvent::TabletPress;
}

} // namespace

InputBlock::InputBlock(QWidget &blocked, QWidget &blocker)
    : QObject(&blocker), m_blocked(&blocked), m_blocker(&blocker)
{
    // The application sees every event before the widget it is for, including the shortcut
    // override that decides whether a window-wide shortcut runs.
    QCoreApplication::instance()->installEventFilter(this);
}

InputBlock::~InputBlock() = default;

void InputBlock::allow(QWidget *part)
{
    m_allowed = part;
}

bool InputBlock::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (!m_blocker || !m_blocker->isVisible() || !isBlocked(watched, event))
        return QObject::eventFilter(watched, event);
    if (type == QEvent::WindowActivate && watched == m_blocked) {
        bringBlockerForward();
        return QObject::eventFilter(watched, event);
    }
    if (!isUserInput(type))
        return QObject::eventFilter(watched, event);
    if (bringsForward(type))
        bringBlockerForward();
    // An accepted override keeps the shortcut map from running a window-wide shortcut; the key
    // press behind it is then dropped too.
    event->setAccepted(type == QEvent::ShortcutOverride);
    return true;
}

bool InputBlock::isBlocked(const QObject *watched, const QEvent *event) const
{
    if (!m_blocked)
        return false;
    const QWidget *widget = nullptr;
    if (watched->isWidgetType()) {
        widget = static_cast<const QWidget *>(watched);
    } else if (watched == m_blocked->windowHandle()) {
        // Stopped at the native window already, before a click moves the focus inside it; the
        // part that is allowed input is found where the pointer is.
        widget = m_blocked;
        if (event->isPointerEvent())
            if (QWidget *child = m_blocked->childAt(static_cast<const QPointerEvent *>(event)
                                                        ->points()
                                                        .constFirst()
                                                        .position()
                                                        .toPoint()))
                widget = child;
    } else {
        return false;
    }
    return widget->window() == m_blocked
        && !(m_allowed && (widget == m_allowed || m_allowed->isAncestorOf(widget)));
}

void InputBlock::bringBlockerForward() const
{
    m_blocker->raise();
    m_blocker->activateWindow();
}
