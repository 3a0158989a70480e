#include "qtworkarounds.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>
#include <QWindow>

#include "xcbsupport.h"

#include <X11/XKBlib.h>

ChannelScrollBar::ChannelScrollBar(QWidget *parent) : QScrollBar(Qt::Horizontal, parent) { }

void ChannelScrollBar::keyPressEvent(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Left && event->key() != Qt::Key_Right) {
        QScrollBar::keyPressEvent(event);
        return;
    }
    const bool towardsMaximum = (event->key() == Qt::Key_Right) != isRightToLeft();
    triggerAction(towardsMaximum ? SliderSingleStepAdd : SliderSingleStepSub);
    event->accept();
}

FieldLineEdit::FieldLineEdit(QWidget *parent) : QLineEdit(parent) { }

void FieldLineEdit::focusOutEvent(QFocusEvent *event)
{
    if (event->reason() != Qt::MenuBarFocusReason) {
        QLineEdit::focusOutEvent(event);
        return;
    }
    QFocusEvent toPopup(event->type(), Qt::PopupFocusReason);
    QLineEdit::focusOutEvent(&toPopup);
}

QMenu *addMenu(QMenuBar *menuBar, const QString &title)
{
    QMenu *menu = menuBar->addMenu(title);
    QObject::connect(menu, &QMenu::aboutToHide, menu, [menu] {
        if (const QWindow *window = menu->windowHandle())
            QObject::disconnect(window, &QWindow::focusObjectChanged, qApp, nullptr);
    });
    return menu;
}

BlockedCloseFilter::BlockedCloseFilter(QWidget &window) : m_window(window)
{
    if (xcb_connection_t *connection = qtXConnection()) {
        m_protocols = internedAtom(connection, "WM_PROTOCOLS");
        m_deleteWindow = internedAtom(connection, "WM_DELETE_WINDOW");
    }
}

bool BlockedCloseFilter::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (m_deleteWindow == XCB_ATOM_NONE || eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    if ((event->response_type & 0x7F) != XCB_CLIENT_MESSAGE)
        return false;
    const auto *request = reinterpret_cast<const xcb_client_message_event_t *>(event);
    const QWindow *window = m_window.windowHandle();
    if (!window || request->window != window->winId() || request->type != m_protocols
        || request->format != 32 || request->data.data32[0] != m_deleteWindow
        || !QGuiApplication::modalWindow())
        return false;
    m_window.close();
    return true;
}

void requestDetectableAutoRepeat()
{
    // The flag belongs to the connection, which Qt shares with Xlib.
    const auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (Display *display = x11 ? x11->display() : nullptr)
        XkbSetDetectableAutoRepeat(display, True, nullptr);
}
