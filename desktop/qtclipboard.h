// SPDX-FileCopyrightText: 2026 The Pavonne developers
// SPDX-License-Identifier: MIT

#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include <QMimeData>
#include <QPointer>

#include "clipboard.h"

class X11ClaimWatch;
class X11ClipboardAtoms;
class X11SelectionReader;

// The desktop's clipboard, through Qt, as plain text. On X11 another program's text is read
// without Qt's clipboard, which would hold up the window while it waits.
class QtClipboard : public Clipboard {
public:
    QtClipboard();
    ~QtClipboard() override;
    QtClipboard(const QtClipboard &) = delete;
    QtClipboard &operator=(const QtClipboard &) = delete;

    bool setText(std::string_view text, std::chrono::milliseconds bound, ClaimLost lost) override;
    void readText(std::size_t characters, std::chrono::milliseconds bound, ReadDone done) override;

private:
    bool placeOnWayland(const QString &text);

    std::unique_ptr<X11ClipboardAtoms> m_x11Atoms;
    std::unique_ptr<X11SelectionReader> m_x11Reader;
    std::unique_ptr<X11ClaimWatch> m_x11ClaimWatch;
    // On Wayland, the offer whose owner gave no answer to a Paste; gone with the offer.
    QPointer<const QMimeData> m_silentOffer;
    // On Wayland, the mark of the latest input event at the last claim that held.
    std::optional<std::uint32_t> m_waylandClaimMark;
};
