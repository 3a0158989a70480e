// SPDX-FileCopyrightText: 2026 The Pavonne developers
// SPDX-License-Identifier: MIT

#pragma once

#include <string_view>

#include <QColor>
#include <QString>

#include "colourconversions.h"

// The core's texts are UTF-8 and its colours hold red in the lowest byte.

inline QString qString(const std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline QColor qColor(const SwatchColour colour)
{
    return QColor(colour & 0xFF, colour >> 8 & 0xFF, colour >> 16 & 0xFF);
}
