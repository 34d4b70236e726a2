/*
 * Derives the sidebar's dimmed colours and smaller fonts from the widget's own palette and font,
 * so they follow the platform theme.
 */
#include "Sidebar/SidebarStyle.h"

namespace {

QColor textWithAlpha(const QPalette& palette, qreal alpha) {
    QColor color = palette.color(QPalette::WindowText);
    color.setAlphaF(float(alpha));
    return color;
}

// A font set in pixels has no point size (`pointSizeF` is not positive), so its pixel size is
// scaled instead, rounded and kept at least 1: for example, 13 px times 10/13 gives 10 px.
QFont scaled(const QFont& base, qreal factor) {
    QFont font = base;
    if (base.pointSizeF() > 0)
        font.setPointSizeF(base.pointSizeF() * factor);
    else
        font.setPixelSize(qMax(1, qRound(base.pixelSize() * factor)));
    return font;
}

} // namespace

namespace SidebarStyle {

QColor secondary(const QPalette& palette) {
    return textWithAlpha(palette, 0.55);
}
QColor tertiary(const QPalette& palette) {
    return textWithAlpha(palette, 0.3);
}
QColor fieldFill(const QPalette& palette) {
    return textWithAlpha(palette, 0.06);
}

QColor separator(const QPalette& palette) {
    return textWithAlpha(palette, 0.15);
}

QFont caption(const QFont& base) {
    // Ratios assume a 13-unit base: a 13-point base gives a 10-point caption and a 12-point
    // callout.
    return scaled(base, 10.0 / 13.0);
}
QFont callout(const QFont& base) {
    return scaled(base, 12.0 / 13.0);
}

} // namespace SidebarStyle
