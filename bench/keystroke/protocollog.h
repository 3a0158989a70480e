// SPDX-FileCopyrightText: 2026 The Pavonne developers
// SPDX-License-Identifier: MIT

#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "subject.h"

// What a Wayland client's protocol log (WAYLAND_DEBUG=client on its standard error) says about its
// keys and its frames: every message carries the client's own time stamp, taken as the message was
// dispatched to the client or sent by it.
struct ProtocolEvent {
    enum Kind { KeyPress, KeyRelease, KeyboardEnter, Damage, Commit };
    Kind kind;
    double clientMs; // the client's stamp, in milliseconds that only go forward
    Clock::time_point arrived; // when the probe read the line
    uint32_t surface = 0; // wl_surface id: entered, damaged or committed
    Rect rect {};
};

class ProtocolLog {
public:
    explicit ProtocolLog(int fileDescriptor) : m_fileDescriptor(fileDescriptor) { }

    int fileDescriptor() const { return m_fileDescriptor; }
    // Reads what has come without waiting; false once the client has closed its end.
    bool read();
    std::vector<ProtocolEvent> &events() { return m_events; }
    // Whether the client has the keyboard, and the surface it entered last.
    bool hasKeyboard() const { return m_hasKeyboard; }
    uint32_t enteredSurface() const { return m_enteredSurface; }
    // The last line read, to say what a program said as it ended.
    const std::string &lastLine() const { return m_lastLine; }

    // One line of the log into events, as libwayland-client 1.21 to 1.26 write it.
    void parse(const std::string &line, Clock::time_point arrived);

private:
    int m_fileDescriptor;
    std::string m_partial;
    std::string m_lastLine;
    bool m_hasKeyboard = false;
    uint32_t m_enteredSurface = 0;
    // The stamps wrap (see parse()); what has been added to them since the first line.
    double m_lastStampMs = 0;
    double m_wrappedMs = 0;
    std::vector<ProtocolEvent> m_events;
};
