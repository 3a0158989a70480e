// SPDX-FileCopyrightText: 2026 The Pavonne developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QGuiApplication>
#include <QLatin1String>
#include <QString>

// Which of Qt's platforms the program runs on, by the names Qt gives them.
inline bool onWayland()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

inline bool onX11()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}
