// SPDX-FileCopyrightText: 2026 The Pavonne developers
// SPDX-License-Identifier: MIT

#pragma once

#include <optional>

#include <QObject>
#include <QPointer>

class QWidget;

// Keeps a window from taking input while another window is up, as a modal window would: keys,
// shortcuts, clicks and the wheel aimed at it are dropped, and a click brings the other window
// forward. Qt's own modality is not used because Qt (6.4.2, 6.8.2, 6.11.2) then drops every close
// request to the blocked window, on X11 and on Wayland alike, and the main window must close
// whatever else is open. Shown by closingTheMainWindowWithAboutOpenEndsTheProgram (tests/wayland)
// and the close-during-about exit test (tests/program).
class InputBlock : public QObject {
    Q_OBJECT

public:
    // Blocks `blocked` while `blocker` is visible, for as long as this object lives.
    InputBlock(QWidget &blocked, QWidget &blocker);
    ~InputBlock() override;

    // Lets input reach one part of the blocked window all the same, and its children: its frame,
    // where the program draws it. Null allows nothing.
    void allow(QWidget *part);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // How the blocker is brought forward: asked to be activated, or mapped again as well.
    enum class Forward { Activate, ShowAgain };

    bool isBlocked(const QObject *watched, const QEvent *event) const;
    void bringBlockerForwardLater(Forward how);
    void bringBlockerForward(Forward how) const;

    QPointer<QWidget> m_blocked;
    QPointer<QWidget> m_blocker;
    QPointer<QWidget> m_allowed;
    std::optional<Forward> m_pending;
};
