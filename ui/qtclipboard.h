#pragma once

#include "clipboard.h"

// The desktop's clipboard, through Qt, as plain text.
class QtClipboard : public Clipboard {
public:
    void clear() override;
    void setText(std::string_view text) override;
    std::string text() const override;
};
