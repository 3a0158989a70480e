#pragma once

#include <string>
#include <string_view>

// The system clipboard, as plain text only.
class Clipboard {
public:
    virtual ~Clipboard() = default;

    virtual void clear() = 0;
    virtual void setText(std::string_view text) = 0;
    // Empty when the clipboard holds no text.
    virtual std::string text() const = 0;
};
