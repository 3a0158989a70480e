// SPDX-FileCopyrightText: 2026 The Pavonne developers
// SPDX-License-Identifier: MIT

#pragma once

// Qt ends a program that cannot open its platform (no display, a display with no server behind
// it, an unknown QT_QPA_PLATFORM) with an abort, a core file and the advice to reinstall. While
// this guard lives, Qt's messages are held back; if the platform fails, the program instead ends
// with status 1 and one line saying what is missing and what to do, decided from what the program
// finds out itself (the platforms Qt was to try, the plugins installed, whether the X server or
// the compositor can be reached), never from Qt's wording. Messages of a start that succeeds are
// passed on when the guard goes, all but Qt's two notes that a Wayland compositor it could not
// reach was passed over for X.
class PlatformRefusal {
public:
    explicit PlatformRefusal(const char *programName);
    ~PlatformRefusal();

    // Refuses as above when the platform started but has no screen.
    void requireScreen() const;

    PlatformRefusal(const PlatformRefusal &) = delete;
    PlatformRefusal &operator=(const PlatformRefusal &) = delete;
};
