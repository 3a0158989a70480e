// SPDX-FileCopyrightText: 2026 The Pavonne developers
// SPDX-License-Identifier: MIT

#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

// What a read of the clipboard came to.
struct ClipboardReading {
    // False when the clipboard's owner gave no answer in time or went away during the transfer:
    // the clipboard could not be read, which is not the same as holding no text.
    bool answered = false;
    // The text, at least its first characters as asked; empty when the clipboard holds no text.
    std::string text;
};

// The system clipboard, as plain text only.
class Clipboard {
public:
    using ReadDone = std::function<void(ClipboardReading)>;
    using ClaimLost = std::function<void()>;

    Clipboard() = default;
    // An interface: copying one through a reference would slice off the implementation.
    Clipboard(const Clipboard &) = delete;
    Clipboard &operator=(const Clipboard &) = delete;
    virtual ~Clipboard() = default;

    // Puts the text on the clipboard in place of everything it held, in one step. False when
    // the clipboard stayed another program's. Otherwise the claim is watched for `bound`: when
    // another program takes the clipboard away before any program has read the text, `lost` runs
    // once, from the event loop. It never runs once the text was read, the bound has passed, or
    // a later text was put on the clipboard.
    virtual bool setText(std::string_view text, std::chrono::milliseconds bound,
                         ClaimLost lost) = 0;

    // Reads the clipboard's text without holding up the window: the desktop's clipboard waits
    // for the answer in the event loop, holding the user's input meanwhile, so done runs before
    // this returns; another may return first. done runs once, with the reading: the text's first
    // `characters` characters at least (more may come), or no answer once `bound` has passed
    // without one.
    virtual void readText(std::size_t characters, std::chrono::milliseconds bound,
                          ReadDone done) = 0;
};
