// Rewrapping of the main screen's text when the number of columns changes.
#pragma once

#include "platform/terminal/TerminalCell.h"

#include <vector>

struct TerminalReflow {
    std::vector<TerminalLine> lines; // every line exactly `columns` cells wide
    int cursorLine = 0;
    int cursorColumn = 0;
};

// Joins rows that an automatic wrap split, cuts their trailing blanks (not those before the
// cursor) and splits them again at `columns`, never through a wide character. The cursor
// (a row of `lines` and a column) follows the character it stood on; without one (a negative
// row) it ends up at the start of the last line.
TerminalReflow reflowLines(std::vector<TerminalLine> lines, int columns, int cursorLine,
                           int cursorColumn);
