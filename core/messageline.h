#pragma once

#include <string_view>

class MixerView;

// The message line is the bold-capable "Message:" label plus the box that shows the text.
enum class MessageStyle {
    Cleared, // empty text, black label, not bold
    Error, // the error text, red bold label
    Notice, // a confirmation, black label, weight left as it was
};

void showMessage(MixerView &view, MessageStyle style, std::string_view text = {});
