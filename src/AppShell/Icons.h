// Kelvo's own SVG icons, named after the symbols they stand for ("plus", "xmark",
// "terminal", "server.rack", "doc.text", "magnifyingglass", "xmark.circle.fill",
// "arrow.clockwise", "chevron.down").
#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace Icons {

// The icon tinted with the colour; a null icon for an unknown name.
QIcon symbol(const QString& name, const QColor& tint);
// The icon rendered at a size in logical pixels, tinted.
QPixmap pixmap(const QString& name, int size, const QColor& tint, qreal devicePixelRatio = 1.0);

} // namespace Icons
