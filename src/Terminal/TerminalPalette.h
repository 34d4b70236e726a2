// The colours a terminal shows: the 256 indexed colours, the default foreground and
// background and the cursor colour, each as 0xAARRGGBB (the layout of QRgb).
#pragma once

#include "Terminal/TerminalColor.h"

#include <QList>

class TerminalPalette {
public:
    // xterm's colours, the cursor in the foreground colour, until a theme installs its own.
    TerminalPalette();

    // Replaces colours 0 to 15; a list of any other length is ignored.
    void setAnsiColors(const QList<TerminalColor>& colors);
    void setIndexed(int index, quint32 rgb) { indexed_[index & 0xFF] = rgb; }
    void setBackground(quint32 rgb) { background_ = rgb; }
    void setForeground(quint32 rgb) { foreground_ = rgb; }
    void setCursor(quint32 rgb) { cursor_ = rgb; }

    quint32 background() const { return background_; }
    quint32 foreground() const { return foreground_; }
    quint32 cursor() const { return cursor_; }
    quint32 indexed(int index) const { return indexed_[index & 0xFF]; }
    // A packed cell colour (see CellColor) as 0xAARRGGBB.
    quint32 resolve(quint32 color, bool isBackground) const;

    bool operator==(const TerminalPalette&) const = default;

private:
    quint32 indexed_[256];
    quint32 background_;
    quint32 foreground_;
    quint32 cursor_;
};
