/*
 * Supplies the fixed terminal colours, the 16-entry palette and the font, and apply pushes them
 * all into one terminal view. The two colours are built once as function statics. The font reads
 * the size preference on every call, so a later apply picks up a changed size.
 */
#include "SessionsPane/Theme.h"

#include "Models/Prefs.h"
#include "TerminalView/TerminalView.h"

#include <QFontDatabase>
#include <array>

namespace {

constexpr std::array<quint32, 16> Ansi{
    0x1C1D21, 0xE06C75, 0x98C379, 0xE5C07B, 0x61AFEF, 0xC678DD, 0x56B6C2, 0xC8CCD4,
    0x5C6370, 0xF0808A, 0xB0D98F, 0xF0D08F, 0x80C0FF, 0xD898EE, 0x70D0DC, 0xFFFFFF,
};

quint16 widen(quint32 channel) {
    // Copies the byte into both halves of 16 bits, so 0 stays 0 and 255 becomes 65535.
    return quint16((channel & 0xFF) * 257);
}

} // namespace

const QColor& Theme::background() {
    static const QColor color = QColor::fromRgbF(0.11f, 0.115f, 0.13f);
    return color;
}

const QColor& Theme::foreground() {
    static const QColor color = QColor::fromRgbF(0.86f, 0.87f, 0.89f);
    return color;
}

QFont Theme::terminalFont() {
    const double size = Prefs::fontSize();
    const QString family = QStringLiteral("SF Mono");
    QFont font;
    if (QFontDatabase::hasFamily(family)) {
        font = QFont(family);
    } else {
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setWeight(QFont::Normal);
    }
    // Qt rejects sizes of 0 and below; like the platform's font calls, they mean the
    // font's default size.
    if (size > 0)
        font.setPointSizeF(size);
    return font;
}

QList<TerminalColor> Theme::palette() {
    QList<TerminalColor> colors;
    colors.reserve(Ansi.size());
    // Shifting by 16 and by 8 brings the first and second bytes down; widen masks off everything
    // above the low byte.
    for (const quint32 value : Ansi)
        colors.append({widen(value >> 16), widen(value >> 8), widen(value)});
    return colors;
}

void Theme::apply(TerminalView* view) {
    view->setTerminalFont(terminalFont());
    view->setDefaultColors(background(), foreground());
    view->setCursorColor(QColor::fromRgbF(0.55f, 0.75f, 1.0f));
    view->setSelectionColor(QColor::fromRgbF(0.27f, 0.36f, 0.5f));
    view->installPalette(palette());
}
