// The rows of one screen (the main or the alternate one), kept as a ring: scrolling the
// whole screen moves the ring's start instead of any cell, and scrolling a region moves rows
// rather than copying them. Rows are blanked and filled lazily (see TerminalLine::fill), so
// a scroll or an erase costs a step per row, not one per cell.
#pragma once

#include "Terminal/TerminalCell.h"

#include <vector>

class TerminalScrollback;

class TerminalScreen {
public:
    TerminalScreen(int rows, int columns);

    int rows() const { return rows_; }
    int columns() const { return columns_; }
    // A row with every cell written.
    TerminalLine& line(int row) { return settled(slot(row)); }
    const TerminalLine& line(int row) const { return settled(slot(row)); }
    // A row that may still owe cells: for reading with cellAt() and changing with fill(),
    // claim() and the wrap flag.
    TerminalLine& lazyLine(int row) { return lines_[size_t(slot(row))]; }

    void clear(const TerminalCell& blank);
    // Rows [top, bottom) move up by `count`; the rows leaving at the top go into
    // `scrollback` when one is given, and the rows coming in at the bottom are `blank`.
    void scrollUp(int top, int bottom, int count, const TerminalCell& blank,
                  TerminalScrollback* scrollback);
    // Rows [top, bottom) move down by `count`; blank rows come in at the top.
    void scrollDown(int top, int bottom, int count, const TerminalCell& blank);
    // Columns [left, right) of rows [top, bottom) move up by `shift` rows (down when negative),
    // `blank` coming in; the rest of each row stays. 0 < |shift| < bottom - top.
    void shiftColumns(int top, int bottom, int left, int right, int shift,
                      const TerminalCell& blank);

    // Takes the rows out, top first, leaving the screen to be refilled by setLines().
    std::vector<TerminalLine> takeLines();
    // New size and content: `lines` (at most `rows` of them) from the top, blanks below.
    void setLines(int rows, int columns, std::vector<TerminalLine> lines,
                  const TerminalCell& blank);

private:
    int slot(int row) const {
        const int s = top_ + row;
        return s >= rows_ ? s - rows_ : s;
    }
    TerminalLine& settled(int slot) const {
        TerminalLine& line = lines_[size_t(slot)];
        line.settle();
        return line;
    }
    void blankLine(TerminalLine& line, const TerminalCell& blank) const;
    // Moves the whole rows [top, bottom) up by `shift` (down when negative), wrapping around.
    void rotate(int top, int bottom, int shift);

    int rows_;
    int columns_;
    int top_ = 0;
    // Rows are written out when read, also through a const screen.
    mutable std::vector<TerminalLine> lines_;
    // Room reused by every scroll of a region, so that none allocates.
    std::vector<TerminalLine> scratchLines_;
};
