// The colours a terminal view paints with: the 256 indexed colours and the defaults.
#pragma once

#include "platform/terminal/TerminalColor.h"

#include <QColor>
#include <QList>
#include <QRgb>

class TerminalPalette {
public:
    // xterm's colours until a theme installs its own.
    TerminalPalette();

    // Replaces colours 0 to 15; a list of any other length is ignored.
    void setAnsiColors(const QList<TerminalColor>& colors);
    void setDefaults(const QColor& background, const QColor& foreground);

    QRgb background() const { return background_; }
    QRgb foreground() const { return foreground_; }
    QRgb indexed(int index) const { return indexed_[index & 0xFF]; }
    // A packed cell colour (see CellColor) as RGB.
    QRgb resolve(quint32 color, bool isBackground) const;

private:
    QRgb indexed_[256];
    QRgb background_;
    QRgb foreground_;
};
