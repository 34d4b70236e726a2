// Draws the rows of a terminal: backgrounds, text in the four faces, lines, the cursor.
#pragma once

#include <QFont>
#include <QHash>
#include <QRgb>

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

    void paintRow(QPainter& painter, const TerminalEmulator& emulator, const TerminalLine& line,
                  int y, const RowMarks& marks, const Colors& colors,
                  CursorStyle cursorStyle) const;
    // Text being composed by an input method, drawn at a cell.
    void paintPreedit(QPainter& painter, const QString& text, int column, int y,
                      const Colors& colors) const;

private:
    bool inFont(char32_t c) const;
    const QFont& face(quint16 attrs, bool shaped) const;

    QFont faces_[4];       // regular, bold, italic, bold italic; runs of simple characters
    QFont shapedFaces_[4]; // the same with shaping, for characters drawn one by one
    qreal cellWidth_ = 8;
    int cellHeight_ = 16;
    int ascent_ = 12;
    qreal lineWidth_ = 1;
    mutable QHash<char32_t, bool> inFont_;
};
