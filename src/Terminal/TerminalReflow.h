// Rewrapping of the main screen's text when the number of columns changes.
#pragma once

#include "Terminal/TerminalCell.h"

#include <vector>

// A place in a list of lines: a line (a row) and a column, both from 0.
struct TerminalPosition {
    int row = 0;
    int column = 0;
};

struct TerminalReflow {
    std::vector<TerminalLine> lines; // every line exactly `columns` cells wide
    std::vector<TerminalPosition> marks;
};

// Joins rows that an automatic wrap split, cuts their trailing blanks (not those before a
// mark) and splits them again at `columns`, never through a wide character unless `columns` is
// 1. A blank that ends a row before a wide character on the next one is dropped in the join:
// it was room too narrow for that character. Halves of wide characters left without their partner
// are blanked. Each mark (a row of `lines` and a column, such as the cursor) follows the character
// it stood on; a mark on a negative row stays where it is.
TerminalReflow reflowLines(std::vector<TerminalLine> lines, int columns,
                           std::vector<TerminalPosition> marks);
