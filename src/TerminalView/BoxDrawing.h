// Line drawing of Kelvo's own: box drawing (U+2500–U+257F), block elements (U+2580–U+259F)
// and braille patterns (U+2800–U+28FF) drawn from a cell's geometry instead of a font.
//
// A font's forms of these characters rarely fill its cell exactly, and a fallback font's may
// be twice as wide, so frames, tree lines and graphs would break up or strike through the
// text beside them. Here every edge lies on a whole device pixel derived from the cell's own
// edges, so the lines of neighbouring cells meet at any font size and device pixel ratio.
#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

namespace BoxDrawing {

// True for the characters drawn here.
bool covers(char32_t c);

// Draws `c` into `cell` (its cells, in the painter's logical coordinates) in `color`;
// nothing falls outside `cell`. `lineWidth` is the thickness of a light line, in logical
// pixels; heavy and double lines are made from it.
void paint(QPainter& painter, char32_t c, const QRectF& cell, const QColor& color, qreal lineWidth);

} // namespace BoxDrawing
