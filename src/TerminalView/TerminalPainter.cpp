/*
 * Paints one terminal row in passes over a table of each cell's colours: backgrounds in runs, then
 * glyphs, then underline and strike runs, then the cursor. paintRow fills looks_ before paintText
 * and the line pass read it, so that order must hold. Glyphs are GlyphCache masks tinted into a
 * row-wide band image or a per-glyph image, while BoxDrawing draws its own characters straight
 * onto the painter. setFont, which the constructor calls, hands the faces and cell size to the
 * cache, so masks always match the current font.
 */
#include "TerminalPainter.h"

#include "Terminal/TerminalEmulator.h"
#include "Terminal/TerminalPalette.h"
#include "TerminalView/BoxDrawing.h"
#include "TerminalView/DevicePixels.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtMath>

#include <algorithm>
#include <iterator>

namespace {

// Averages each channel and drops alpha; dim text uses it to sit halfway to its background, e.g.
// white on black gives (127, 127, 127).
QRgb mix(QRgb a, QRgb b) {
    return qRgb((qRed(a) + qRed(b)) / 2, (qGreen(a) + qGreen(b)) / 2, (qBlue(a) + qBlue(b)) / 2);
}

// Wide (East Asian) characters, for text composed by an input method.
bool isWide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1FAFF) ||
           (c >= 0x20000 && c <= 0x3FFFD);
}

// Bit 0 is bold and bit 1 italic, the order of faces_ and GlyphCache's faces, so bold italic is 3.
int faceOf(quint16 attrs) {
    return (attrs & CellAttribute::Bold ? 1 : 0) | (attrs & CellAttribute::Italic ? 2 : 0);
}

} // namespace

TerminalPainter::TerminalPainter(const QFont& font) {
    setFont(font);
}

void TerminalPainter::setFont(const QFont& font) {
    // Each i's bits pick its face as faceOf does; kerning is off so that a glyph's position never
    // depends on its neighbour.
    for (int i = 0; i < 4; ++i) {
        QFont face = font;
        face.setKerning(false);
        face.setBold(i & 1);
        face.setItalic(i & 2);
        faces_[i] = face;
    }
    const QFontMetricsF metrics(faces_[0]);
    // The cell is as wide as 'M' and may be fractional; its height is rounded up, and both are at
    // least 1.
    cellWidth_ = qMax<qreal>(1, metrics.horizontalAdvance(QLatin1Char('M')));
    cellHeight_ = qMax(1, qCeil(metrics.height()));
    ascent_ = qRound(metrics.ascent());
    lineWidth_ = qMax<qreal>(1, metrics.lineWidth());
    // The cache clears its masks here, since they were drawn for the old faces and sizes.
    glyphs_.setFaces(faces_, cellWidth_, cellHeight_, ascent_);
}

void TerminalPainter::paintRow(QPainter& painter, const TerminalEmulator& emulator,
                               const TerminalLine& line, int y, const RowMarks& marks,
                               const Colors& colors, CursorStyle cursorStyle) const {
    const int columns = int(line.cells.size());
    const qreal cw = cellWidth_;
    const int baseline = y + ascent_;

    // Each cell's colours, once: every pass below reads them.
    looks_.resize(size_t(columns));
    // A block cursor is drawn by recolouring its cell, and for a wide character also the tail
    // cell, instead of painting over it.
    const bool blockCursor = cursorStyle == CursorStyle::Block && marks.cursorColumn >= 0 &&
                             marks.cursorColumn < columns;
    const bool wideCursor =
        blockCursor && (line.cells[size_t(marks.cursorColumn)].attrs & CellAttribute::Wide);
    for (int col = 0; col < columns; ++col) {
        const TerminalCell& cell = line.cells[size_t(col)];
        Look look{colors.palette->resolve(cell.fg, false), colors.palette->resolve(cell.bg, true)};
        // Reverse toggles against global reverse video, so the two together cancel out.
        if (bool(cell.attrs & CellAttribute::Reverse) != colors.reverseVideo)
            std::swap(look.fg, look.bg);
        if (col >= marks.selectionStart && col < marks.selectionEnd)
            look.bg = colors.selection;
        // Dim comes after selection, so dimmed selected text sits halfway to the selection colour.
        if (cell.attrs & CellAttribute::Dim)
            look.fg = mix(look.fg, look.bg);
        if (blockCursor &&
            (col == marks.cursorColumn || (wideCursor && col == marks.cursorColumn + 1))) {
            // The cursor comes last and wins over reverse, selection and dim.
            look.fg = colors.palette->background();
            look.bg = colors.cursor;
        }
        looks_[size_t(col)] = look;
    }

    // Backgrounds, in runs of one colour, the default one included: the row is painted whole,
    // and nothing under it is filled first.
    for (int col = 0; col < columns;) {
        const QRgb bg = looks_[size_t(col)].bg;
        // Backgrounds A, A, B give two fills: columns 0 to 1 in A, then column 2 in B.
        int end = col + 1;
        while (end < columns && looks_[size_t(end)].bg == bg)
            ++end;
        painter.fillRect(QRectF(col * cw, y, (end - col) * cw, cellHeight_), QColor(bg));
        col = end;
    }

    // Text goes between backgrounds and lines so that underlines and strike-through lie over the
    // glyphs' ink.
    paintText(painter, emulator, line, y);

    // Lines over the text: underlines, strike-through, the highlighted link; in runs of one
    // colour and kind.
    const qreal underline = baseline + lineWidth_ + 1;
    // With y 0, ascent 12, line width 1 and a 16-pixel cell, the underline sits at 14 and the
    // strike at 8.
    const qreal strike = y + cellHeight_ / 2.0;
    constexpr quint16 lineBits =
        CellAttribute::Underline | CellAttribute::DoubleUnderline | CellAttribute::Strike;
    // Concealed text is drawn as blanks, its lines too.
    const auto linesOf = [&](int col) {
        const quint16 attrs = line.cells[size_t(col)].attrs;
        quint16 bits = attrs & CellAttribute::Conceal ? 0 : attrs & lineBits;
        // A highlighted link underlines its cells whatever their own attributes.
        if (col >= marks.linkStart && col < marks.linkEnd)
            bits |= CellAttribute::Underline;
        return bits;
    };
    for (int col = 0; col < columns;) {
        const quint16 bits = linesOf(col);
        const QRgb fg = looks_[size_t(col)].fg;
        int end = col + 1;
        // A run breaks where the kind of line or the foreground changes.
        while (end < columns && linesOf(end) == bits && looks_[size_t(end)].fg == fg)
            ++end;
        const qreal x = col * cw;
        const qreal width = (end - col) * cw;
        const QColor color(fg);
        if (bits & (CellAttribute::Underline | CellAttribute::DoubleUnderline))
            painter.fillRect(QRectF(x, underline, width, lineWidth_), color);
        // The second underline lies two line widths below the first, leaving a gap of one line
        // width.
        if (bits & CellAttribute::DoubleUnderline)
            painter.fillRect(QRectF(x, underline + 2 * lineWidth_, width, lineWidth_), color);
        if (bits & CellAttribute::Strike)
            painter.fillRect(QRectF(x, strike, width, lineWidth_), color);
        col = end;
    }

    if (marks.cursorColumn >= 0 && marks.cursorColumn < columns) {
        const bool wide = line.cells[size_t(marks.cursorColumn)].attrs & CellAttribute::Wide;
        const QRectF cell(marks.cursorColumn * cw, y, (wide ? 2 : 1) * cw, cellHeight_);
        const QColor cursor(colors.cursor);
        switch (cursorStyle) {
        // A block cursor was already drawn through the cell's colours.
        case CursorStyle::Block:
            break;
        case CursorStyle::HollowBlock:
            painter.setPen(cursor);
            painter.setBrush(Qt::NoBrush);
            // The half-pixel inset keeps a one-pixel pen inside the cell.
            painter.drawRect(cell.adjusted(0.5, 0.5, -0.5, -0.5));
            break;
        case CursorStyle::Underline:
            painter.fillRect(
                QRectF(cell.left(), cell.bottom() - 2 * lineWidth_, cell.width(), 2 * lineWidth_),
                cursor);
            break;
        case CursorStyle::Bar:
            painter.fillRect(QRectF(cell.left(), cell.top(), 2 * lineWidth_, cell.height()),
                             cursor);
            break;
        }
    }
}

void TerminalPainter::paintText(QPainter& painter, const TerminalEmulator& emulator,
                                const TerminalLine& line, int y) const {
    const DevicePixels pixels(painter);
    const int columns = int(line.cells.size());
    // Glyphs whose ink stays inside their own cells overlap nothing: they are tinted side by
    // side into one band of the row and drawn with one call. Anything else first draws the
    // band so far, so every pixel is drawn over in the same order as glyph by glyph.
    const int bandMargin = qCeil(cellHeight_ * pixels.ratio() / 2);
    const QPoint bandOrigin = pixels.nearest(QPointF(0, y)) - QPoint(0, bandMargin);
    const QSize bandSize(pixels.nearest(QPointF(columns * cellWidth_, y)).x() - bandOrigin.x(),
                         pixels.nearest(QPointF(0, y + cellHeight_)).y() - bandOrigin.y() +
                             bandMargin);
    // The band only grows; it starts transparent, and drawBand clears what it drew, so every pixel
    // outside the current run stays transparent.
    if (band_.width() < bandSize.width() || band_.height() < bandSize.height()) {
        band_ = QImage(bandSize.expandedTo(band_.size()), QImage::Format_ARGB32_Premultiplied);
        band_.fill(Qt::transparent);
    }
    band_.setDevicePixelRatio(pixels.ratio());
    QRect banded;
    // Draws only the rectangle written since the last flush, at its device position, then clears
    // those pixels; it does nothing when nothing is banded.
    const auto drawBand = [&] {
        if (banded.isEmpty())
            return;
        painter.drawImage(pixels.toLogical.map(QPointF(bandOrigin + banded.topLeft())), band_,
                          QRectF(banded));
        for (int row = banded.top(); row <= banded.bottom(); ++row)
            std::fill_n(reinterpret_cast<QRgb*>(band_.scanLine(row)) + banded.left(),
                        banded.width(), QRgb(0));
        banded = QRect();
    };
    for (int col = 0; col < columns; ++col) {
        const TerminalCell& cell = line.cells[size_t(col)];
        // Blanks, wide tails (drawn with their head) and concealed cells are skipped, their
        // background already painted.
        if (cell.ch == 0 || cell.ch == U' ' ||
            (cell.attrs & (CellAttribute::WideTail | CellAttribute::Conceal)))
            continue;
        const int cells = cell.attrs & CellAttribute::Wide ? 2 : 1;
        const QRgb fg = looks_[size_t(col)].fg;
        const QRectF area(col * cellWidth_, y, cells * cellWidth_, cellHeight_);
        // With the cluster bit, ch is not a code point: the text comes from emulator.cellText, and
        // box drawing never applies.
        const bool cluster = cell.ch & TerminalCell::ClusterBit;
        if (!cluster && BoxDrawing::covers(cell.ch)) {
            // Flushing first keeps earlier glyphs under this one, as glyph-by-glyph drawing would.
            drawBand();
            BoxDrawing::paint(painter, cell.ch, area, QColor(fg), lineWidth_);
            continue;
        }
        const GlyphCache::Mask& mask =
            glyphs_.mask(cell.ch, cluster ? emulator.cellText(cell) : QString(), faceOf(cell.attrs),
                         cells, pixels.ratio());
        if (mask.width == 0)
            continue;
        // Each cell edge is rounded to a device pixel on its own, so widths can differ: with cw
        // 7.5 at ratio 1, column 1 spans 8 to 15 and column 2 spans 15 to 23.
        const QPoint cellsAt = pixels.nearest(area.topLeft());
        const int cellsWidth = pixels.nearest(area.topRight()).x() - cellsAt.x();
        const QRect inBand =
            QRect(cellsAt + mask.offset - bandOrigin, QSize(mask.width, mask.height));
        // tint overwrites pixels instead of blending, so only a mask inside its own cells' device
        // columns and inside the band goes there; one reaching sideways could overlap a neighbour
        // and is drawn through the painter instead.
        if (mask.offset.x() >= 0 && mask.offset.x() + mask.width <= cellsWidth &&
            QRect(QPoint(), bandSize).contains(inBand)) {
            tint(mask, fg, band_, inBand.topLeft());
            banded |= inBand;
            continue;
        }
        drawBand();
        // tinted_ only grows and is never cleared: tint writes every pixel of the rectangle that
        // is drawn.
        if (tinted_.width() < mask.width || tinted_.height() < mask.height) {
            tinted_ = QImage(QSize(mask.width, mask.height).expandedTo(tinted_.size()),
                             QImage::Format_ARGB32_Premultiplied);
        }
        tinted_.setDevicePixelRatio(pixels.ratio());
        tint(mask, fg, tinted_, QPoint());
        painter.drawImage(pixels.toLogical.map(QPointF(cellsAt + mask.offset)), tinted_,
                          QRectF(0, 0, mask.width, mask.height));
    }
    // Flushes what the last banded glyphs left.
    drawBand();
}

void TerminalPainter::tint(const GlyphCache::Mask& mask, QRgb color, QImage& image,
                           QPoint at) const {
    // A row switches between a few colours again and again: the tables of the last few stay.
    Tint* tint = std::find_if(std::begin(tints_), std::end(tints_),
                              [&](const Tint& t) { return t.valid && t.color == color; });
    if (tint == std::end(tints_)) {
        tint = &tints_[nextTint_];
        nextTint_ = (nextTint_ + 1) % std::size(tints_);
        for (int alpha = 0; alpha < 256; ++alpha) {
            const auto scaled = [alpha](int channel) {
                // Rounded channel × alpha / 255: 255 at alpha 255 gives (16711425 + 32768) >> 16 =
                // 255, and 255 at alpha 128 gives 128.
                return (channel * alpha * 257 + 32768) >> 16;
            };
            tint->coverage[alpha] =
                qRgba(scaled(qRed(color)), scaled(qGreen(color)), scaled(qBlue(color)), alpha);
        }
        tint->color = color;
        tint->valid = true;
    }
    for (int y = 0; y < mask.height; ++y) {
        const uchar* from = mask.coverage.get() + size_t(y) * size_t(mask.width);
        auto* to = reinterpret_cast<QRgb*>(image.scanLine(at.y() + y)) + at.x();
        for (int x = 0; x < mask.width; ++x)
            to[x] = tint->coverage[from[x]];
    }
}

void TerminalPainter::paintPreedit(QPainter& painter, const QString& text, int column, int y,
                                   const Colors& colors) const {
    int cells = 0;
    // Each wide character takes two cells and every other character one.
    for (const char32_t c : text.toUcs4())
        cells += isWide(c) ? 2 : 1;
    const QRectF area(column * cellWidth_, y, cells * cellWidth_, cellHeight_);
    // Preedit hides what lies under it with the palette background, draws through Qt's text
    // drawing in the regular face instead of masks, and is underlined the way paintRow places its
    // underlines.
    painter.fillRect(area, QColor(colors.palette->background()));
    painter.setFont(faces_[0]);
    painter.setPen(QColor(colors.palette->foreground()));
    painter.drawText(QPointF(area.left(), y + ascent_), text);
    painter.fillRect(QRectF(area.left(), y + ascent_ + lineWidth_ + 1, area.width(), lineWidth_),
                     QColor(colors.palette->foreground()));
}
