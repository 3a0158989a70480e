// SPDX-FileCopyrightText: 2026 The Pavonne developers
// SPDX-License-Identifier: MIT

#include "inputblock.h"

#include <algorithm>

#include <QCoreApplication>
#include <QEvent>
#include <QEventPoint>
#include <QGuiApplication>
#include <QPointerEvent>
#include <QWidget>
#include <QWindow>

#include "qtplatform.h"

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
        bringBlockerForwardLater(Forward::Activate);
        return QObject::eventFilter(watched, event);
    }
    if (!isUserInput(type))
        return QObject::eventFilter(watched, event);
    if (bringsForward(type))
        bringBlockerForwardLater(onWayland() ? Forward::ShowAgain : Forward::Activate);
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

void InputBlock::bringBlockerForwardLater(const Forward how)
{
    // Qt (6.4.2) on Wayland asks the compositor to activate whichever window has just been given
    // the focus, once that window's activation has been handled, and the compositor grants the
    // requests in order: asked at once, About's activation came before the main window's and lost
    // to it under KWin. Shown by aboutComesForwardOnAClickOnTheMainWindow (tests/wayland) when it
    // was written; that test now passes asked at once too, under KWin and mutter with Qt 6.4.2
    // and 6.8.2 and under KWin with Qt 6.11.2.
    const bool queued = m_pending.has_value();
    m_pending = std::max(m_pending.value_or(how), how);
    if (queued)
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            const Forward pending = m_pending.value_or(Forward::Activate);
            m_pending.reset();
            bringBlockerForward(pending);
        },
        Qt::QueuedConnection);
}

void InputBlock::bringBlockerForward(const Forward how) const
{
    if (!m_blocker || !m_blocker->isVisible())
        return;
    // Qt (6.4.2, 6.8.2) asks for a Wayland window's activation with a token bound to the last input
    // event, after a click the button's release, and mutter (43, 48) activates nothing for it:
    // About stayed behind the main window, or minimised. A window mapped again as the child of the
    // window the user clicked is given the keyboard, by KWin and Weston too.
    // Shown by aboutComesForwardOnAClickOnTheMainWindow (tests/wayland); on a newer Qt, try
    // activating alone.
    if (how == Forward::ShowAgain) {
        m_blocker->hide();
        m_blocker->show();
    }
    // A window the window manager has minimised takes no activation until it is shown again.
    if (m_blocker->isMinimized())
        m_blocker->setWindowState(m_blocker->windowState() & ~Qt::WindowMinimized);
    m_blocker->raise();
    m_blocker->activateWindow();
}
