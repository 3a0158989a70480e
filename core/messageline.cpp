#include "messageline.h"

#include "mixerview.h"

void showMessage(MixerView &view, const MessageStyle style, const std::string_view text)
{
    switch (style) {
    case MessageStyle::Cleared:
        view.setMessageText({});
        view.setMessageLabelColour(black);
        view.setMessageLabelBold(false);
        break;
    case MessageStyle::Error:
        view.setMessageText(text);
        view.setMessageLabelColour(errorRed);
        view.setMessageLabelBold(true);
        break;
    case MessageStyle::Notice:
        view.setMessageText(text);
        view.setMessageLabelColour(black);
        break;
    }
}
