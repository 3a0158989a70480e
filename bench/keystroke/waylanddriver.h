// SPDX-FileCopyrightText: 2026 The Pavonne developers
// SPDX-License-Identifier: MIT

#pragma once

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include <sys/types.h>

#include "driver.h"
#include "hands.h"
#include "protocollog.h"

class XServer;

// The programs as native clients of one Wayland compositor nested in the X server: each is started
// with its protocol log (WAYLAND_DEBUG=client) on a pipe to the probe, and found on the screen in a
// picture of the X server, since a Wayland client cannot say where its window is. Keys and clicks
// go to the X server, which hands them to the compositor; a program takes its turn once a click on
// a bare part of its window has given it the keyboard. A key is timed in the program's own log,
// from the wl_keyboard.key it was handed to the last wl_surface.commit of its window before the
// commits go quiet, and its damage is the rectangles those commits carried.
class WaylandBench : public Hands {
public:
    WaylandBench(const Options &options, XServer &server, std::vector<Subject> &subjects);

    // Starts the programs one after another, each once the one before has settled, so that each
    // new window is found whole on top of the others.
    void start();
    void stop();
    void run(const Case &mixerCase, const Case &floorCase, std::vector<KeyResult> &results);
    // What the protocol log costs a program: the CPU time a key of the case takes in the running
    // program, which writes its log, and in a copy of it started without, the keys sent at a
    // steady pace since the copy cannot be watched. Microseconds a key, with and without.
    std::pair<double, double> logCost(Subject &subject, const Case &mixerCase, int keys);

    void type(Subject &subject, const std::string &text) override;

private:
    struct Client {
        pid_t pid = 0;
        std::unique_ptr<ProtocolLog> log;
        uint32_t surface = 0; // the surface the keyboard last entered
    };

    std::size_t indexOf(const Subject &subject) const;
    // Reads every program's log for up to the timeout, returning once some lines have come.
    void read(int timeoutMs);
    // The program's log until, after the first event of the kind awaited, its window's commits
    // have gone quiet for quietMs (or none has come for firstMs).
    std::vector<ProtocolEvent> collect(std::size_t index, ProtocolEvent::Kind awaited, int quietMs,
                                       int firstMs);
    void settleAll() override;
    void focus(std::size_t index);
    KeyResult take(std::size_t index, const Step &step);
    // A point of the window's client area off its controls that no other window covers.
    Point barePoint(std::size_t index) const;
    // Drags the window by a bare point with Super held, as the compositors move a window by any
    // part of it, so that its top left corner goes to the point given; checked in a picture.
    void moveWindow(std::size_t index, Point to);

    const Options &m_options;
    std::vector<Subject> &m_subjects;
    std::vector<Client> m_clients;
    std::vector<std::size_t> m_stack; // the windows from the top down
};
