// The sidebar's levels of emphasis and text styles, taken from the widget's palette and font.
#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>

namespace SidebarStyle {

// The text colour dimmed one level (addresses, symbols) or two (counts, clear button).
QColor secondary(const QPalette& palette);
QColor tertiary(const QPalette& palette);
// The background tint of the search field.
QColor fieldFill(const QPalette& palette);
// Thin separator lines.
QColor separator(const QPalette& palette);

// Smaller text styles, derived from the base font.
QFont caption(const QFont& base);
QFont callout(const QFont& base);

} // namespace SidebarStyle
