// SPDX-FileCopyrightText: 2026 The Pavonne developers
// SPDX-License-Identifier: MIT

#pragma once

#include <cstddef>
#include <string_view>

// A fuzz target's input read from the front, one byte per choice, so that a mutation changes the
// choice it lands on and leaves the rest of the run as it was. Past the end every byte reads 0.
class FuzzInput {
public:
    explicit FuzzInput(const std::string_view data) : m_data(data) { }

    bool atEnd() const { return m_offset >= m_data.size(); }

    unsigned char byte() { return atEnd() ? 0 : static_cast<unsigned char>(m_data[m_offset++]); }

    // One of the letters' places: the byte's own place when it is one of them, so that the
    // dictionary's words steer the choice, otherwise the byte taken round them.
    std::size_t choice(const std::string_view letters)
    {
        const unsigned char c = byte();
        const std::size_t letter = letters.find(static_cast<char>(c));
        return letter != std::string_view::npos ? letter : c % letters.size();
    }

    // The next count bytes, fewer at the end.
    std::string_view take(const std::size_t count)
    {
        const std::string_view taken = m_data.substr(m_offset, count);
        m_offset += taken.size();
        return taken;
    }

protected:
    std::string_view m_data;
    std::size_t m_offset = 0;
};
