// SPDX-FileCopyrightText: 2026 The Pavonne developers
// SPDX-License-Identifier: MIT

#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include <QObject>
#include <QTimer>

#include "selectiontransfer.h"

class QSocketNotifier;
struct xcb_connection_t;

// Reads the text of the CLIPBOARD selection over an X connection of its own, driven by the event
// loop, so that an owner that is slow, stuck or gone never holds up the window. Qt's clipboard
// (6.4.2, 6.8.2, 6.11.2) waits for each answer in turn, inside the call, while the window neither
// repaints nor takes a key: shown by the stuck owner's rows of tests/program/clipboard_test.cpp and
// by bench/paste. On a newer Qt, read through QClipboard again if those rows still pass. No request
// here waits for its reply: a server grabbed by another client stalls the read, not the window.
//
// The protocol's decisions are SelectionTransfer's, on plain values; this class only plays its
// requests on xcb and hands it what comes back.
class X11SelectionReader : public QObject, private SelectionRequests {
    Q_OBJECT

public:
    // answered is false when the owner gave no answer in time, went away mid-transfer, or offered
    // text and then did not deliver it.
    using Done = std::function<void(bool answered, const std::string &text)>;

    explicit X11SelectionReader(QObject *parent = nullptr);
    ~X11SelectionReader() override;

    // Starts a read in place of any still going, which then never reports. It reports once the
    // text's first `characters` characters are in, or the transfer ends, or `bound` has passed.
    void read(std::size_t characters, std::chrono::milliseconds bound, Done done);

private:
    // X requests; none of them waits.
    std::uint32_t openWindow() override;
    void destroyWindow(std::uint32_t window) override;
    void convert(std::uint32_t window, std::uint32_t selection, std::uint32_t target,
                 std::uint32_t property, std::uint32_t time) override;
    void getProperty(std::uint32_t window, std::uint32_t property, std::uint32_t offsetWords,
                     std::uint32_t words) override;
    void dropPiece() override;
    void deleteProperty(std::uint32_t window, std::uint32_t property) override;
    void startDeadline(std::chrono::milliseconds bound) override;
    void stopDeadline() override;

    bool connectOnce();
    void pump();
    bool takeReplies();
    void handleEvent(const void *event);
    void closeConnection();

    xcb_connection_t *m_connection = nullptr;
    QSocketNotifier *m_notifier = nullptr;
    QTimer m_deadline;
    std::uint32_t m_root = 0;
    SelectionTransfer::Atoms m_atoms {};
    std::array<unsigned int, SelectionTransfer::atomCount> m_atomRequests {}; // 0 once known
    unsigned int m_pieceRequest = 0; // the property read awaited; 0 for none
    SelectionTransfer m_transfer {*this};
};
