// A session's terminal view: the engine's view plus the `ended` flag.
#pragma once

#include "platform/widgets/TerminalView.h"

class SessionView : public TerminalView {
    Q_OBJECT
public:
    explicit SessionView(QWidget* parent = nullptr)
        : TerminalView(parent) {}

    // The child has ended and its end line is written, or the tab was closed, disconnected
    // or Kelvo is quitting.
    bool ended = false;
};
