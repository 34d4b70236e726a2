// A colour as the terminal engine takes it: 16 bits a channel.
#pragma once

#include <QColor>
#include <QtGlobal>

struct TerminalColor {
    quint16 red = 0;
    quint16 green = 0;
    quint16 blue = 0;

    QColor toQColor() const { return QColor::fromRgba64(red, green, blue); }
    bool operator==(const TerminalColor&) const = default;
};
