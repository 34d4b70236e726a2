// The cells of a terminal: the main and the alternate screen, the main screen's scrollback,
// the tables of multi-code-point characters and of hyperlinks, and what changed since the
// view last looked.
//
// Operations take screen coordinates from 0 and clip them to the screen. They keep wide
// characters whole: the half of one that an operation cut off is blanked.
#pragma once

#include "Terminal/TerminalCell.h"
#include "Terminal/TerminalReflow.h"
#include "Terminal/TerminalScreen.h"
#include "Terminal/TerminalScrollback.h"

#include <QHash>
#include <QString>
#include <initializer_list>
#include <string>
#include <unordered_map>
#include <vector>

// What changed since the last takeDamage(), for a view to repaint.
struct TerminalDamage {
    int firstRow = -1; // screen rows whose look changed, -1 for none
    int lastRow = -1;
    // Absolute line numbers (see TerminalEmulator::firstLineNumber) whose text changed.
    qint64 firstChangedLine = -1;
    qint64 lastChangedLine = -1;
    int linesScrolledOff = 0; // lines that went from the screen into the scrollback
    bool everything = false;  // size, screen switch, colours: all of it changed

    bool isEmpty() const { return firstRow < 0 && !everything; }
};

// Rows [top, bottom) by columns [left, right).
struct TerminalRect {
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;

    bool isEmpty() const { return top >= bottom || left >= right; }
};

class TerminalBuffer {
public:
    TerminalBuffer(int rows, int columns, int scrollbackLimit);

    int rows() const { return screen_->rows(); }
    int columns() const { return screen_->columns(); }
    TerminalRect whole() const { return {0, 0, rows(), columns()}; }

    bool alternateActive() const { return screen_ == &alternate_; }
    void setAlternateActive(bool alternate);
    TerminalLine& line(int row) { return screen_->line(row); }
    const TerminalLine& line(int row) const { return screen_->line(row); }
    const TerminalScrollback& scrollback() const { return scrollback_; }
    qint64 lineNumberOfRow(int row) const {
        return scrollback_.dropped() + scrollback_.size() + row;
    }

    // The cells of `row`, for the caller to write cells [first, end) and then call wrote().
    TerminalCell* cellsFor(int row, int first, int end);
    // Cells [first, end) of `row` were written: wide characters they cut are blanked and the
    // row's text is marked changed.
    void wrote(int row, int first, int end);
    // Cells [first, end) of `row` are written with copies of `cell`, a character `width` (1 or
    // 2) cells wide; then as wrote().
    void writeRun(int row, int first, int end, const TerminalCell& cell, int width);
    // `row` goes on in the next one (an automatic wrap). Row -1 is the newest scrollback line.
    void setWrapped(int row);
    // Every cell of `rect` becomes `cell`; with `keepProtected`, protected cells stay. Filling
    // the whole main screen clears it: the scrollback's lines stay out of it at a resize.
    void fill(const TerminalRect& rect, const TerminalCell& cell, bool keepProtected = false);
    // The rows of `rect` move up (down) by `count`, blank ones coming in. With
    // `intoScrollback`, rows leaving the top of the main screen from a full-width region that
    // starts at row 0 go into the scrollback.
    void scrollUp(const TerminalRect& rect, int count, const TerminalCell& blank,
                  bool intoScrollback = true);
    void scrollDown(const TerminalRect& rect, int count, const TerminalCell& blank);
    // The columns of `rect` move left (right) by `count`, blank ones coming in.
    void scrollLeft(const TerminalRect& rect, int count, const TerminalCell& blank);
    void scrollRight(const TerminalRect& rect, int count, const TerminalCell& blank);
    // Copies the cells of `source` to the same size at (row, column), clipped to the screen.
    void copy(const TerminalRect& source, int row, int column);
    void clearScrollback();

    // A cell's character `ch` with `mark` (a combining character) added; `ch` itself when
    // the character is too long. Such characters no longer on any cell give their numbers
    // back, found by a walk over the whole buffer at most once per so many new ones.
    char32_t combine(char32_t ch, char32_t mark);
    // The text of a cell's character, empty for none.
    QString text(char32_t ch) const;

    // The number of an OSC 8 address, 0 when none is free. When numbers or the room for the
    // addresses' text run short, those no longer on any cell (or in `pens`) are given out
    // again and the cells renumbered, at most once per so many new addresses.
    quint16 linkId(const QString& uri, std::initializer_list<TerminalCell*> pens);
    QString hyperlink(quint16 id) const { return id < links_.size() ? links_[id] : QString(); }

    // A new size. The main screen's text is rewrapped to the new width; `marks` are places on
    // the main screen (the cursor, a saved cursor) that follow their character, the first one
    // kept on the screen. A taller screen takes back lines from the scrollback, but none from
    // before its last clearing. The alternate screen is cut or filled at the bottom and right.
    void resize(int rows, int columns, std::vector<TerminalPosition>& marks);

    void touchRows(int first, int end, bool textChanged);
    void touchEverything() { damage_.everything = true; }
    TerminalDamage takeDamage();

private:
    // A sweep for characters no longer on any cell walks the whole buffer, so it comes only
    // after this many new characters since the last one.
    static constexpr size_t clusterSweepInterval = 1 << 16;

    TerminalRect clip(TerminalRect rect) const;
    // Both vertical edges of `rect`, in each of its rows; without `atScreenEdges`, not an edge
    // that is the screen's own.
    void repairEdges(const TerminalRect& rect, bool atScreenEdges = true);
    // Part-width scrolls: by `shift` rows up (columns left), negative for down (right).
    void shiftVertically(const TerminalRect& rect, int shift, const TerminalCell& blank);
    void shiftHorizontally(const TerminalRect& rect, int shift, const TerminalCell& blank);
    template <typename F> void forEachCell(F&& f);
    void sweepLinks(std::initializer_list<TerminalCell*> pens);
    void sweepClusters();

    TerminalScreen primary_;
    TerminalScreen alternate_;
    TerminalScreen* screen_ = &primary_;
    TerminalScrollback scrollback_;
    // The number (as lineNumberOfRow) of the oldest line that a resize may bring back from
    // the scrollback onto the main screen.
    qint64 firstReturnableLine_ = 0;
    TerminalDamage damage_;

    std::vector<std::u32string> clusters_;
    std::unordered_map<std::u32string, quint32> clusterIds_;
    std::vector<quint32> freeClusters_;
    size_t clusterRoom_ = clusterSweepInterval; // the table's size that calls for a sweep
    std::vector<QString> links_{QString()};
    QHash<QString, quint16> linkIds_;
    qsizetype linkText_ = 0;   // the length of every address kept
    qsizetype linkDemand_ = 0; // new addresses since the last sweep, weighted by length
};
