// SPDX-FileCopyrightText: 2026 The Pavonne developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QTest>
#include <QWidget>

#include <xcb/xcb.h>

#include "xcbsupport.h"

// A message this process sends itself through the X server. The server handles requests in
// order, so once it is back every event that keys sent before it produced has been handled.
class XBarrier : public QAbstractNativeEventFilter {
public:
    XBarrier() : m_type(internedAtom(qtXConnection(), "PAVONNE_TEST_BARRIER"))
    {
        qApp->installNativeEventFilter(this);
    }

    bool pass(const QWidget &window)
    {
        xcb_client_message_event_t message {};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = static_cast<xcb_window_t>(window.winId());
        message.type = m_type;
        message.data.data32[0] = ++m_sent;
        xcb_send_event(qtXConnection(), false, message.window, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char *>(&message));
        xcb_flush(qtXConnection());
        return QTest::qWaitFor([this] { return m_received == m_sent; }, 10000);
    }

    // As pass(), and then every repaint those events asked for has been painted too.
    bool passAndPaint(const QWidget &window)
    {
        if (!pass(window))
            return false;
        QCoreApplication::sendPostedEvents();
        return true;
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7F) != XCB_CLIENT_MESSAGE)
            return false;
        const auto *client = reinterpret_cast<const xcb_client_message_event_t *>(event);
        if (client->type != m_type)
            return false;
        m_received = client->data.data32[0];
        return true;
    }

private:
    xcb_atom_t m_type;
    quint32 m_sent = 0;
    quint32 m_received = 0;
};
