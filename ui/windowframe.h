// SPDX-FileCopyrightText: 2026 The Pavonne developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QObject>
#include <QWidget>

class QPainter;
class QToolButton;

// Whether the program draws its windows' frames itself: on a Wayland compositor that leaves the
// frame to the client (GNOME's mutter, Weston). Qt's own frame there (Qt 6.4.2, 6.8.2, 6.11.2)
// offers maximise on every window, fixed or not, and minimise on About; the program's offers what
// each window allows.
// Shown by framesOfferOnlyWhatEachWindowAllows (tests/wayland/wayland_window_test.cpp).
bool drawsOwnFrames();

// The caption bar the program draws where the compositor draws none, as GNOME's title bars look:
// the window's title in bold, centred on the window, a round minimise button where the window's
// flags ask for one and a round close button, the bar and its title set apart while the window is
// inactive. Dragging it moves the window.
class WindowCaption : public QWidget {
    Q_OBJECT

public:
    explicit WindowCaption(QWidget &window);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QToolButton *addButton(const char *name, const QString &accessibleName, const char *iconName);
    void drawTitle(QPainter &painter, const QColor &colour) const;

    QWidget &m_window;
};

// A window of a fixed size cannot be maximised or made full screen: a request that reaches it
// anyway (a compositor's shortcut, a window menu, a tiling drag) is undone at once, on Wayland
// once the window has shown a frame in the state, so that the window keeps its size and place and
// no compositor waits for a size the window will never take.
class FixedSizeGuard : public QObject {
    Q_OBJECT

public:
    explicit FixedSizeGuard(QWidget &window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void restoreNormalState() const;

    QWidget &m_window;
    bool m_restoring = false;
};
