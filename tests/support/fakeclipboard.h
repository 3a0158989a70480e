// SPDX-FileCopyrightText: 2026 The Pavonne developers
// SPDX-License-Identifier: MIT

#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "clipboard.h"

// Stands in for the system clipboard. A read is answered at once unless the fake is told to hold
// it; a held read is answered by answer() later, as a real owner does from another process.
class FakeClipboard : public Clipboard {
public:
    bool setText(const std::string_view text, const std::chrono::milliseconds bound,
                 const ClaimLost lost) override
    {
        claimLost = nullptr;
        if (!takes)
            return false;
        contents = text;
        ++sets;
        claimBound = bound;
        claimLost = lost;
        return true;
    }

    // Another program takes the clipboard away before anyone has read the text.
    void takeAway()
    {
        const ClaimLost lost = std::move(claimLost);
        claimLost = nullptr;
        contents = "taken";
        if (lost)
            lost();
    }

    void readText(const std::size_t characters, const std::chrono::milliseconds bound,
                  ReadDone done) override
    {
        askedCharacters = characters;
        askedBound = bound;
        if (holdReads)
            held.push_back(std::move(done));
        else
            done({true, contents});
    }

    void answer(const std::size_t read, const ClipboardReading &reading) const
    {
        held.at(read)(reading);
    }

    std::string contents;
    int sets = 0;
    // False: the clipboard stays another program's, as when a bridge or a compositor refuses.
    bool takes = true;
    bool holdReads = false;
    ClaimLost claimLost; // the watch on the last text put, while it lasts
    std::chrono::milliseconds claimBound {};
    std::vector<ReadDone> held;
    std::size_t askedCharacters = 0;
    std::chrono::milliseconds askedBound {};
};
