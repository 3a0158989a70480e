// SPDX-FileCopyrightText: 2026 The Pavonne developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QWidget>

class QLabel;
class QTimer;

// The borderless start-up window: it shows the splash picture for about two seconds and then
// hands over to the main window.
class FrmSplash : public QWidget {
    Q_OBJECT

public:
    explicit FrmSplash(QWidget &mainWindow);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void createControls();
    void timerSplashTimer();
    void handOver();

    QWidget &m_mainWindow;
    QLabel *m_image1 = nullptr;
    QTimer *m_timerSplash = nullptr;
    int m_tickCount = 0;
};
