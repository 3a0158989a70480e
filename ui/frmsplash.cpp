// SPDX-FileCopyrightText: 2026 The Pavonne developers
// SPDX-License-Identifier: MIT

#include "frmsplash.h"

#include <QCloseEvent>
#include <QLabel>
#include <QTimer>

#include "artwork.h"

namespace {

constexpr QLatin1String splashPicture(":/pictures/splash.png");

} // namespace

FrmSplash::FrmSplash(QWidget &mainWindow)
    // Parented to the main window so that it cannot outlive it, even if the program ends before
    // the third tick; the window flags still make it a window of its own.
    : QWidget(&mainWindow, Qt::SplashScreen | Qt::FramelessWindowHint), m_mainWindow(mainWindow)
{
    setObjectName(QStringLiteral("frmSplash"));
    setAttribute(Qt::WA_DeleteOnClose);
    setGeometry(246, 199, 320, 92);
    createControls();

    connect(m_timerSplash, &QTimer::timeout, this, &FrmSplash::timerSplashTimer);
    m_timerSplash->start(50);
}

void FrmSplash::createControls()
{
    // One pixel wider than the window, as drawn: the stretched picture leaves no gap at the edge.
    m_image1 = stretchedPicture(this, splashPicture, QRect(0, 0, 321, 92));

    m_timerSplash = new QTimer(this);
    m_timerSplash->setObjectName(QStringLiteral("timerSplash"));
    // A coarse timer may stretch each second by 5%; the hand-over is meant to come at 2.05 s.
    m_timerSplash->setTimerType(Qt::PreciseTimer);
}

void FrmSplash::closeEvent(QCloseEvent *event)
{
    // However it is closed early (the window manager's close box, a compositor's shortcut, a task
    // list), the hand-over comes at once, or the program would run on with no window at all.
    // Whether Qt marks such a close as spontaneous differs by platform, so every close hands over.
    handOver();
    QWidget::closeEvent(event);
}

void FrmSplash::timerSplashTimer()
{
    // The first tick comes soon after start, the next ones a second apart.
    m_timerSplash->setInterval(1000);
    ++m_tickCount;
    if (m_tickCount > 2)
        close();
}

void FrmSplash::handOver()
{
    m_timerSplash->stop();
    m_mainWindow.show();
}
