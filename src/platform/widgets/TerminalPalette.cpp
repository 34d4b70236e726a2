/*
 * Holds the 256 indexed colours and the default background and foreground. The constructor fills
 * indexes 0 to 15 from a fixed table, 16 to 231 from a 6 by 6 by 6 cube, and 232 to 255 from a
 * grey ramp. setAnsiColors and setDefaults later replace the first 16 and the defaults. resolve
 * turns a packed cell colour into opaque RGB by its kind.
 */
#include "TerminalPalette.h"

#include "platform/terminal/TerminalCell.h"

TerminalPalette::TerminalPalette() {
    static constexpr QRgb ansi[16] = {
        0x000000, 0xcd0000, 0x00cd00, 0xcdcd00, 0x0000ee, 0xcd00cd, 0x00cdcd, 0xe5e5e5,
        0x7f7f7f, 0xff0000, 0x00ff00, 0xffff00, 0x5c5cff, 0xff00ff, 0x00ffff, 0xffffff,
    };
    for (int i = 0; i < 16; ++i)
        indexed_[i] = 0xff000000u | ansi[i];
    // 16-231: the 6x6x6 colour cube; 232-255: the grey ramp.
    for (int i = 0; i < 216; ++i) {
        // Levels 0 to 5 map to 0, 95, 135, 175, 215 and 255.
        const auto level = [](int v) { return v == 0 ? 0 : 55 + v * 40; };
        // The offset i encodes red times 36, plus green times 6, plus blue. For example, i = 196
        // splits into 5, 2 and 4, giving the RGB value (255, 135, 215).
        indexed_[16 + i] = qRgb(level(i / 36), level(i / 6 % 6), level(i % 6));
    }
    for (int i = 0; i < 24; ++i)
        indexed_[232 + i] = qRgb(8 + i * 10, 8 + i * 10, 8 + i * 10);
    background_ = qRgb(0, 0, 0);
    foreground_ = qRgb(0xe5, 0xe5, 0xe5);
}

void TerminalPalette::setAnsiColors(const QList<TerminalColor>& colors) {
    // A list of the wrong length leaves all colours as they were.
    if (colors.size() != 16)
        return;
    for (int i = 0; i < 16; ++i)
        indexed_[i] = colors[i].toQColor().rgb();
}

void TerminalPalette::setDefaults(const QColor& background, const QColor& foreground) {
    background_ = background.rgb();
    foreground_ = foreground.rgb();
}

QRgb TerminalPalette::resolve(quint32 color, bool isBackground) const {
    switch (CellColor::kind(color)) {
    case CellColor::Indexed:
        return indexed_[CellColor::index(color)];
    case CellColor::Rgb:
        // The low 24 bits are taken as RGB and made opaque.
        return 0xff000000u | (color & 0xFFFFFF);
    default:
        // Any other kind means the default, and isBackground chooses which default.
        return isBackground ? background_ : foreground_;
    }
}
