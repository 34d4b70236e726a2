/*
 * Builds xterm's default 256-entry indexed palette and its default foreground, background and
 * cursor colours, and turns packed cell colours into opaque 0xAARRGGBB values. Indexed cell
 * colours read the table. Direct RGB colours get a full alpha byte. Every other kind falls back to
 * the default background or foreground, as the caller's flag picks.
 */
#include "TerminalPalette.h"

#include "Terminal/TerminalCell.h"

namespace {

// Puts alpha FF above three 0..255 channels: opaque(0xe5, 0xe5, 0xe5) is 0xFFE5E5E5.
constexpr quint32 opaque(int red, int green, int blue) {
    return 0xFF000000u | quint32(red) << 16 | quint32(green) << 8 | quint32(blue);
}

} // namespace

TerminalPalette::TerminalPalette() {
    static constexpr quint32 ansi[16] = {
        0x000000, 0xcd0000, 0x00cd00, 0xcdcd00, 0x0000ee, 0xcd00cd, 0x00cdcd, 0xe5e5e5,
        0x7f7f7f, 0xff0000, 0x00ff00, 0xffff00, 0x5c5cff, 0xff00ff, 0x00ffff, 0xffffff,
    };
    for (int i = 0; i < 16; ++i)
        indexed_[i] = 0xFF000000u | ansi[i];
    // 16-231: the 6x6x6 colour cube; 232-255: the grey ramp.
    for (int i = 0; i < 216; ++i) {
        // Cube level 0 stays 0 and the others step by 40 from 95, so v=1 gives 95 and v=5 gives
        // 255. Entry 16+i takes red from i/36, green from i/6%6 and blue from i%6.
        const auto level = [](int v) { return v == 0 ? 0 : 55 + v * 40; };
        indexed_[16 + i] = opaque(level(i / 36), level(i / 6 % 6), level(i % 6));
    }
    for (int i = 0; i < 24; ++i)
        indexed_[232 + i] = opaque(8 + i * 10, 8 + i * 10, 8 + i * 10);
    background_ = opaque(0, 0, 0);
    foreground_ = opaque(0xe5, 0xe5, 0xe5);
    cursor_ = foreground_;
}

void TerminalPalette::setAnsiColors(const QList<TerminalColor>& colors) {
    if (colors.size() != 16)
        return;
    for (int i = 0; i < 16; ++i)
        indexed_[i] = colors[i].toRgb();
}

quint32 TerminalPalette::resolve(quint32 color, bool isBackground) const {
    switch (CellColor::kind(color)) {
    case CellColor::Indexed:
        return indexed_[CellColor::index(color)];
    case CellColor::Rgb:
        // Only the low 24 bits of an Rgb colour are kept, and alpha is always FF.
        return 0xFF000000u | (color & 0xFFFFFF);
    default:
        return isBackground ? background_ : foreground_;
    }
}
