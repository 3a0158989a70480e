#pragma once

#include <string>

#include "subject.h"

// What the cases do to a window while setting it up, whichever display it is on: on X11 the
// probe's own X client, on Wayland the same X input sent to the X server the compositor is nested
// in.
class Hands {
public:
    virtual ~Hands() = default;

    virtual void click(Subject &subject, Point point) = 0;
    virtual void type(Subject &subject, const std::string &text) = 0;
    virtual void selectAll() = 0;
    virtual void press(Subject &subject, Point point) = 0;
    virtual void release() = 0;
};
