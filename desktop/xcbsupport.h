// SPDX-FileCopyrightText: 2026 The Pavonne developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QGuiApplication>

#include <xcb/xcb.h>

#include "xcbcore.h"

// What the ui's own X11 code shares beyond xcbcore.h: the connection Qt opened.

// Null off X11.
inline xcb_connection_t *qtXConnection()
{
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}
