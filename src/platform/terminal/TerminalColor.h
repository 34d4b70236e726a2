// A colour as the terminal engine takes it: 16 bits a channel.
#pragma once

#include <QtGlobal>

struct TerminalColor {
    quint16 red = 0;
    quint16 green = 0;
    quint16 blue = 0;

    // As 0xAARRGGBB (the layout of QRgb), each channel rounded to 8 bits.
    constexpr quint32 toRgb() const {
        const auto eight = [](quint16 v) { return (quint32(v) * 255 + 32767) / 65535; };
        return 0xFF000000u | (eight(red) << 16) | (eight(green) << 8) | eight(blue);
    }
    bool operator==(const TerminalColor&) const = default;
};
