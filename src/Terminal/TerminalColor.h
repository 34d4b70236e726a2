// A colour as the terminal engine takes it: 16 bits a channel.
#pragma once

#include <QtGlobal>

struct TerminalColor {
    quint16 red = 0;
    quint16 green = 0;
    quint16 blue = 0;

    // As 0xAARRGGBB (the layout of QRgb): the high 8 bits of each channel, as X11 shows them.
    constexpr quint32 toRgb() const {
        return 0xFF000000u | quint32(red >> 8) << 16 | quint32(green >> 8) << 8 | (blue >> 8);
    }
    bool operator==(const TerminalColor&) const = default;
};
