// SPDX-FileCopyrightText: 2026 The Pavonne developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QObject>

class QAction;
class QSocketNotifier;

// Ends the program the way File > Exit does when the session asks it to go: SIGTERM (a logout,
// a shutdown, kill), SIGINT (Ctrl+C in the terminal it was started from) and SIGHUP (that
// terminal gone). Dying at once would skip what the orderly end does, such as handing a copied
// value to the clipboard manager. The handler only writes the signal's number to a pipe; the event
// loop reads it there and runs the exit action.
class ExitSignals : public QObject {
    Q_OBJECT

public:
    explicit ExitSignals(QAction &exit, QObject *parent = nullptr);
    ~ExitSignals() override;
    ExitSignals(const ExitSignals &) = delete;
    ExitSignals &operator=(const ExitSignals &) = delete;

    // The signal that asked the program to end, or 0.
    int received() const { return m_received; }

    // Ends this process by the signal, with its default action, so that whoever started the
    // program learns what ended it, as without a handler. Returns at once for 0.
    static void endBySignal(int signal);

private:
    void readSignal();

    QAction &m_exit;
    QSocketNotifier *m_notifier = nullptr;
    int m_received = 0;
};
