// Draws the rows of a terminal: backgrounds, text in the four faces, lines, the cursor.
//
// Every character stays in the cells the emulator gave it and is drawn from a shape made once
// (see GlyphCache), coloured as it is drawn; box drawing, block elements and braille are drawn from
// the cells themselves (see BoxDrawing).
#pragma once

#include "TerminalView/GlyphCache.h"

#include <QFont>
#include <QImage>
#include <QRgb>
#include <vector>

class QPainter;
class TerminalEmulator;
class TerminalPalette;
struct TerminalLine;

class TerminalPainter {
public:
    // What is drawn over one row besides its cells.
    struct RowMarks {
        int selectionStart = 0; // selected cells [selectionStart, selectionEnd)
        int selectionEnd = 0;
        int linkStart = 0; // the highlighted link's cells
        int linkEnd = 0;
        int cursorColumn = -1; // -1: the cursor is not drawn in this row
    };
    struct Colors {
        const TerminalPalette* palette = nullptr;
        QRgb cursor = 0;
        QRgb selection = 0;
        bool reverseVideo = false;
    };
    enum class CursorStyle { Block, HollowBlock, Underline, Bar };

    explicit TerminalPainter(const QFont& font);

    // Derives the bold, italic and bold-italic faces and the cell size from `font`.
    void setFont(const QFont& font);
    const QFont& font() const { return faces_[0]; }
    qreal cellWidth() const { return cellWidth_; }
    int cellHeight() const { return cellHeight_; }

    // Paints every pixel of the row's cells.
    void paintRow(QPainter& painter, const TerminalEmulator& emulator, const TerminalLine& line,
                  int y, const RowMarks& marks, const Colors& colors,
                  CursorStyle cursorStyle) const;
    // Text being composed by an input method, drawn at a cell.
    void paintPreedit(QPainter& painter, const QString& text, int column, int y,
                      const Colors& colors) const;

private:
    struct Look {
        QRgb fg;
        QRgb bg;
    };
    void paintText(QPainter& painter, const TerminalEmulator& emulator, const TerminalLine& line,
                   int y) const;
    // Writes the mask in the colour into the image, its top left at a pixel of it.
    void tint(const GlyphCache::Mask& mask, QRgb color, QImage& image, QPoint at) const;

    QFont faces_[4]; // regular, bold, italic, bold italic
    qreal cellWidth_ = 8;
    int cellHeight_ = 16;
    int ascent_ = 12;
    qreal lineWidth_ = 1;
    // Kept between rows and frames so that painting allocates nothing once warm.
    mutable GlyphCache glyphs_;
    mutable std::vector<Look> looks_;
    mutable QImage tinted_; // a mask in its colour, drawn from the top left
    mutable QImage band_;   // a row's glyphs in their colours; transparent between rows
    struct Tint {
        QRgb color = 0;
        bool valid = false;
        QRgb coverage[256] = {}; // the colour at each coverage, premultiplied
    };
    mutable Tint tints_[4];
    mutable size_t nextTint_ = 0; // the one replaced next
};
