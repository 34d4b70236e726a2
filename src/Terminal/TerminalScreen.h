// The rows of one screen (the main or the alternate one), kept as a ring: scrolling the
// whole screen moves the ring's start instead of any cell, and scrolling a region swaps
// rows rather than copying them.
#pragma once

#include "Terminal/TerminalCell.h"

#include <vector>

class TerminalScrollback;

class TerminalScreen {
public:
    TerminalScreen(int rows, int columns);

    int rows() const { return rows_; }
    int columns() const { return columns_; }
    TerminalLine& line(int row) { return lines_[slot(row)]; }
    const TerminalLine& line(int row) const { return lines_[slot(row)]; }

    void clear(const TerminalCell& blank);
    // Rows [top, bottom) move up by `count`; the rows leaving at the top go into
    // `scrollback` when one is given, and the rows coming in at the bottom are `blank`.
    void scrollUp(int top, int bottom, int count, const TerminalCell& blank,
                  TerminalScrollback* scrollback);
    // Rows [top, bottom) move down by `count`; blank rows come in at the top.
    void scrollDown(int top, int bottom, int count, const TerminalCell& blank);

    // Takes the rows out, top first, leaving the screen to be refilled by setLines().
    std::vector<TerminalLine> takeLines();
    // New size and content: `lines` (at most `rows` of them) from the top, blanks below.
    void setLines(int rows, int columns, std::vector<TerminalLine> lines,
                  const TerminalCell& blank);

    static void blankLine(TerminalLine& line, int columns, const TerminalCell& blank);

private:
    int slot(int row) const {
        const int s = top_ + row;
        return s >= rows_ ? s - rows_ : s;
    }

    int rows_;
    int columns_;
    int top_ = 0;
    std::vector<TerminalLine> lines_;
};
