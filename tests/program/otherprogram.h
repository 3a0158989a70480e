// SPDX-FileCopyrightText: 2026 The Pavonne developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

// What a program run to its end left behind.
struct ProgramRun {
    bool finished = false; // false when it had to be killed at the time limit
    int exitCode = -1;
    QByteArray output;
    QByteArray errors;
};

// Runs another program on this display to its end. This process's event loop keeps running in
// the meantime, since the other program may ask this one for the clipboard on the way.
ProgramRun runProgram(const QString &program, const QStringList &arguments,
                      const QByteArray &input = {}, int timeoutMs = 10000);

// Another program that holds the CLIPBOARD selection (xclip, left running) for as long as this
// object lives, offering the data under one target only.
class ClipboardOwner {
public:
    ClipboardOwner() = default;
    ~ClipboardOwner();
    ClipboardOwner(const ClipboardOwner &) = delete;
    ClipboardOwner &operator=(const ClipboardOwner &) = delete;

    // Places the data and waits until the clipboard is really xclip's. False if it never is.
    bool start(const QByteArray &data, const QString &target = QStringLiteral("UTF8_STRING"));
    // Ends xclip the way a program is ended, taking its selection with it.
    bool exit();

private:
    QProcess m_xclip;
};

// Another X client built for the tests (clipboardpeer), holding the clipboard or the clipboard
// manager's selection in one of its modes for as long as this object lives.
class ClipboardPeer {
public:
    ClipboardPeer() = default;
    ~ClipboardPeer();
    ClipboardPeer(const ClipboardPeer &) = delete;
    ClipboardPeer &operator=(const ClipboardPeer &) = delete;

    // Starts it and waits until it holds its selection. False if it never does.
    bool start(const QStringList &arguments);
    bool isRunning() const { return m_peer.state() != QProcess::NotRunning; }
    // A line it printed, without its end, once hasLine().
    bool hasLine() const { return m_peer.canReadLine(); }
    QByteArray readLine() { return m_peer.readLine().trimmed(); }

private:
    QProcess m_peer;
};
