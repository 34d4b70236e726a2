/*
 * Paints one terminal row in four passes over its cells: backgrounds merged into runs of one
 * colour, then text, then underline and strike lines, then any cursor shape other than a block. A
 * block cursor is drawn instead by swapping colours inside lookAt, so it affects both the
 * background and the text passes. Narrow characters that the regular font has are gathered into
 * runs and drawn with an unshaped face in one drawText call. Wide characters, clusters and
 * characters the font lacks are drawn one per cell with a shaped face. setFont, which the
 * constructor calls, sets the faces and cell metrics that every paint uses.
 */
#include "TerminalPainter.h"

#include "platform/terminal/TerminalEmulator.h"
#include "platform/terminal/TerminalPalette.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtMath>

namespace {

// Averages each channel with an opaque result: mix(0xffffff, 0x000000) gives 0x7f7f7f.
QRgb mix(QRgb a, QRgb b) {
    return qRgb((qRed(a) + qRed(b)) / 2, (qGreen(a) + qGreen(b)) / 2, (qBlue(a) + qBlue(b)) / 2);
}

struct CellLook {
    QRgb fg;
    QRgb bg;
};

// The steps run in order. Reverse is applied first, then selection replaces the background, then
// Dim mixes the foreground with the final background. A Reverse cell on a reverse-video screen is
// therefore drawn unswapped.
CellLook lookOf(const TerminalCell& cell, bool selected, const TerminalPainter::Colors& colors) {
    QRgb fg = colors.palette->resolve(cell.fg, false);
    QRgb bg = colors.palette->resolve(cell.bg, true);
    if (bool(cell.attrs & CellAttribute::Reverse) != colors.reverseVideo)
        std::swap(fg, bg);
    if (selected)
        bg = colors.selection;
    if (cell.attrs & CellAttribute::Dim)
        fg = mix(fg, bg);
    return {fg, bg};
}

// Wide (East Asian) characters, for text composed by an input method.
bool isWide(char32_t c) {
    // Used only to count the cells of preedit text; code points outside these ranges count as one
    // cell.
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1FAFF) ||
           (c >= 0x20000 && c <= 0x3FFFD);
}

} // namespace

TerminalPainter::TerminalPainter(const QFont& font) {
    setFont(font);
}

void TerminalPainter::setFont(const QFont& font) {
    // Bit 0 of the index is bold and bit 1 is italic, the same layout face() uses, so index 3 is
    // bold italic.
    for (int i = 0; i < 4; ++i) {
        QFont face = font;
        // With kerning off, neighbouring characters in a run keep their own advances and don't
        // shift against the cell grid.
        face.setKerning(false);
        face.setBold(i & 1);
        face.setItalic(i & 2);
        shapedFaces_[i] = face;
        // PreferNoShaping is set only after the shaped copy is stored, so only the run faces drop
        // shaping.
        face.setStyleStrategy(QFont::PreferNoShaping);
        faces_[i] = face;
    }
    // All metrics come from the regular face, and the other three faces share its cells. Width and
    // height are kept at least 1, and the height is rounded up to whole pixels.
    const QFontMetricsF metrics(faces_[0]);
    cellWidth_ = qMax<qreal>(1, metrics.horizontalAdvance(QLatin1Char('M')));
    cellHeight_ = qMax(1, qCeil(metrics.height()));
    ascent_ = qRound(metrics.ascent());
    lineWidth_ = qMax<qreal>(1, metrics.lineWidth());
    // The cached answers belong to the previous font.
    inFont_.clear();
}

bool TerminalPainter::inFont(char32_t c) const {
    // Printable ASCII is taken as present without asking the font.
    if (c >= 0x20 && c < 0x7F)
        return true;
    const auto found = inFont_.constFind(c);
    if (found != inFont_.constEnd())
        return found.value();
    // Only the regular face is asked. A false answer is cached too, so each character is looked up
    // once per font.
    const bool has = QFontMetricsF(faces_[0]).inFontUcs4(c);
    inFont_.insert(c, has);
    return has;
}

const QFont& TerminalPainter::face(quint16 attrs, bool shaped) const {
    const int index =
        (attrs & CellAttribute::Bold ? 1 : 0) | (attrs & CellAttribute::Italic ? 2 : 0);
    return shaped ? shapedFaces_[index] : faces_[index];
}

void TerminalPainter::paintRow(QPainter& painter, const TerminalEmulator& emulator,
                               const TerminalLine& line, int y, const RowMarks& marks,
                               const Colors& colors, CursorStyle cursorStyle) const {
    // The row is as wide as its cells, whatever the view's width.
    const int columns = int(line.cells.size());
    const qreal cw = cellWidth_;
    const int baseline = y + ascent_;
    // The selection is half-open, so the default of 0 to 0 selects nothing.
    const auto selected = [&](int col) {
        return col >= marks.selectionStart && col < marks.selectionEnd;
    };
    const bool blockCursor = cursorStyle == CursorStyle::Block && marks.cursorColumn >= 0;
    const auto lookAt = [&](int col) {
        CellLook look = lookOf(line.cells[size_t(col)], selected(col), colors);
        // A cursor on a wide character also colours its second cell: at column 5 on a Wide cell,
        // columns 5 and 6 both get the cursor look.
        if (blockCursor &&
            (col == marks.cursorColumn ||
             (col == marks.cursorColumn + 1 &&
              (line.cells[size_t(marks.cursorColumn)].attrs & CellAttribute::Wide)))) {
            // Text under a block cursor takes the palette background as its colour.
            look.fg = colors.palette->background();
            look.bg = colors.cursor;
        }
        return look;
    };

    // Backgrounds, in runs of one colour; the default one is already there.
    for (int col = 0; col < columns;) {
        // Consecutive cells with one background share a single fillRect. For example, default
        // cells 0 to 2 followed by red cells 3 to 4 give one rectangle at 3 times cw, 2 cells
        // wide.
        const QRgb bg = lookAt(col).bg;
        int end = col + 1;
        while (end < columns && lookAt(end).bg == bg)
            ++end;
        if (bg != colors.palette->background())
            painter.fillRect(QRectF(col * cw, y, (end - col) * cw, cellHeight_), QColor(bg));
        col = end;
    }

    // Text: runs of simple characters in one face and colour go out in one call, anything
    // else (wide, combined, from a fallback font) is placed on its own cells.
    QString run;
    int runStart = 0;
    QRgb runColor = 0;
    quint16 runFace = 0;
    // Draws the pending run from the left edge of its first cell on the baseline, then empties it.
    const auto flush = [&] {
        if (run.isEmpty())
            return;
        painter.setFont(face(runFace, false));
        painter.setPen(QColor(runColor));
        painter.drawText(QPointF(runStart * cw, baseline), run);
        run.clear();
    };
    constexpr quint16 faceBits = CellAttribute::Bold | CellAttribute::Italic;
    for (int col = 0; col < columns; ++col) {
        const TerminalCell& cell = line.cells[size_t(col)];
        // Blanks and the second cell of a wide character draw nothing and end the run. The next
        // character then starts a new run at its own column, so gaps keep their width.
        if (cell.ch == 0 || cell.ch == U' ' || (cell.attrs & CellAttribute::WideTail)) {
            flush();
            continue;
        }
        const CellLook look = lookAt(col);
        // A character joins a run only if it is narrow, not a cluster, and present in the regular
        // font.
        const bool simple = !(cell.attrs & CellAttribute::Wide) &&
                            !(cell.ch & TerminalCell::ClusterBit) && inFont(cell.ch);
        if (simple) {
            // A run breaks when the colour or face changes or a column is skipped. The column test
            // compares UTF-16 length with cells, which only holds for BMP characters; that is why
            // any character above 0xFFFF ends the run.
            if (!run.isEmpty() && (runColor != look.fg || runFace != (cell.attrs & faceBits) ||
                                   runStart + run.size() != col || cell.ch > 0xFFFF))
                flush();
            if (run.isEmpty()) {
                runStart = col;
                runColor = look.fg;
                runFace = cell.attrs & faceBits;
            }
            // A character beyond the BMP goes out as a run of its own. Its two UTF-16 units would
            // otherwise count as two columns.
            if (cell.ch > 0xFFFF) {
                run = QString::fromUcs4(&cell.ch, 1);
                flush();
            } else {
                run += QChar(char16_t(cell.ch));
            }
            continue;
        }
        // Drawn at its own cell with the shaped face for its attributes, using cellText, which
        // gives the whole cluster for clustered cells.
        flush();
        painter.setFont(face(cell.attrs, true));
        painter.setPen(QColor(look.fg));
        painter.drawText(QPointF(col * cw, baseline), emulator.cellText(cell));
    }
    flush();

    // Lines over the text: underlines, strike-through, the highlighted link.
    for (int col = 0; col < columns; ++col) {
        const TerminalCell& cell = line.cells[size_t(col)];
        // The link range is half-open, like the selection.
        const bool link = col >= marks.linkStart && col < marks.linkEnd;
        if (!(cell.attrs & (CellAttribute::Underline | CellAttribute::DoubleUnderline |
                            CellAttribute::Strike)) &&
            !link)
            continue;
        const QColor fg(lookAt(col).fg);
        const qreal x = col * cw;
        // The underline sits one line width plus one pixel below the baseline. With a line width
        // of 1 and a baseline at 12, it is drawn at 14.
        const qreal underline = baseline + lineWidth_ + 1;
        if ((cell.attrs & CellAttribute::Underline) || link)
            painter.fillRect(QRectF(x, underline, cw, lineWidth_), fg);
        // The second line lies two line widths below the first, leaving a gap of one line width
        // between them.
        if (cell.attrs & CellAttribute::DoubleUnderline) {
            painter.fillRect(QRectF(x, underline, cw, lineWidth_), fg);
            painter.fillRect(QRectF(x, underline + 2 * lineWidth_, cw, lineWidth_), fg);
        }
        // The strike line starts at the vertical middle of the cell.
        if (cell.attrs & CellAttribute::Strike)
            painter.fillRect(QRectF(x, y + cellHeight_ / 2.0, cw, lineWidth_), fg);
    }

    // Only the non-block shapes are drawn here, over the text; the block cursor was painted
    // through lookAt.
    if (marks.cursorColumn >= 0 && marks.cursorColumn < columns) {
        const bool wide = line.cells[size_t(marks.cursorColumn)].attrs & CellAttribute::Wide;
        // On a wide character, the cursor spans both of its cells.
        const QRectF cell(marks.cursorColumn * cw, y, (wide ? 2 : 1) * cw, cellHeight_);
        const QColor cursor(colors.cursor);
        switch (cursorStyle) {
        case CursorStyle::Block:
            break;
        case CursorStyle::HollowBlock:
            painter.setPen(cursor);
            painter.setBrush(Qt::NoBrush);
            // Inset by half a pixel so a one-pixel pen stroke stays inside the cell.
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

void TerminalPainter::paintPreedit(QPainter& painter, const QString& text, int column, int y,
                                   const Colors& colors) const {
    // Each code point counts one or two cells, so text of one wide and one narrow character covers
    // 3 cells.
    int cells = 0;
    for (const char32_t c : text.toUcs4())
        cells += isWide(c) ? 2 : 1;
    const QRectF area(column * cellWidth_, y, cells * cellWidth_, cellHeight_);
    // The preedit area is filled with the default background, so the row's text underneath doesn't
    // show through.
    painter.fillRect(area, QColor(colors.palette->background()));
    // The shaped regular face lets composed text use fallback fonts and shaping.
    painter.setFont(shapedFaces_[0]);
    painter.setPen(QColor(colors.palette->foreground()));
    painter.drawText(QPointF(area.left(), y + ascent_), text);
    // Underlined across the whole preedit area, at the same offset as a cell underline.
    painter.fillRect(QRectF(area.left(), y + ascent_ + lineWidth_ + 1, area.width(), lineWidth_),
                     QColor(colors.palette->foreground()));
}
