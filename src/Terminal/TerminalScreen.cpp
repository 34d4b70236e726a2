/*
 * Keeps one screen's rows in a ring that starts at top_, so scrolling the whole screen moves only
 * top_, while scrolling a region moves TerminalLine objects through scratchLines_. Cells are
 * handed to fill() and claim() and written out by settle() when a row is read through line(). A
 * row pushed into the scrollback comes back holding that scrollback's old storage, which
 * blankLine() reshapes to the current width. takeLines() and setLines() are a pair around a
 * resize: the first leaves moved-from rows, and the second resets top_ and refills every row.
 */
#include "TerminalScreen.h"

#include "Terminal/TerminalScrollback.h"

#include <algorithm>
#include <utility>

TerminalScreen::TerminalScreen(int rows, int columns)
    : rows_(qMax(1, rows))
    , columns_(qMax(1, columns))
    , lines_(size_t(rows_)) {
    clear(TerminalCell());
}

void TerminalScreen::blankLine(TerminalLine& line, const TerminalCell& blank) const {
    // Storage handed back by the scrollback may be of another width, or none yet.
    if (line.cells.size() != size_t(columns_)) {
        line.cells.resize(size_t(columns_));
        // The owed range is reset along with the new size, so fill() starts from a row that owes
        // nothing.
        line.owedFirst = line.owedEnd = 0;
    }
    line.fill(0, columns_, blank);
    line.wrapped = false;
}

void TerminalScreen::clear(const TerminalCell& blank) {
    for (TerminalLine& line : lines_)
        blankLine(line, blank);
}

void TerminalScreen::rotate(int top, int bottom, int shift) {
    std::vector<TerminalLine>& moved = scratchLines_;
    moved.clear();
    for (int row = top; row < bottom; ++row)
        moved.push_back(std::move(lazyLine(row)));
    const int height = bottom - top;
    // start is shift reduced into [0, height): with height 5, a shift of 2 gives row top the old
    // row top + 2, and a shift of -1 gives 4, so row top gets the old bottom row.
    const int start = ((shift % height) + height) % height;
    for (int i = 0; i < height; ++i)
        lazyLine(top + i) = std::move(moved[size_t((start + i) % height)]);
}

void TerminalScreen::scrollUp(int top, int bottom, int count, const TerminalCell& blank,
                              TerminalScrollback* scrollback) {
    top = qBound(0, top, rows_);
    bottom = qBound(top, bottom, rows_);
    count = qMin(count, bottom - top);
    if (count <= 0)
        return;
    // Rows leave into the scrollback only from the very top; push() swaps, so each such row comes
    // back as reused storage that the blanking below reshapes.
    if (scrollback && top == 0) {
        for (int row = 0; row < count; ++row)
            scrollback->push(lazyLine(row));
    }
    // Advancing the ring's start by count turns the rows that left the top into the bottom rows:
    // with 24 rows and count 1, the old row 0 becomes row 23 and is blanked.
    if (top == 0 && bottom == rows_)
        top_ = slot(count);
    else
        rotate(top, bottom, count);
    for (int row = bottom - count; row < bottom; ++row)
        blankLine(lazyLine(row), blank);
}

void TerminalScreen::scrollDown(int top, int bottom, int count, const TerminalCell& blank) {
    top = qBound(0, top, rows_);
    bottom = qBound(top, bottom, rows_);
    count = qMin(count, bottom - top);
    if (count <= 0)
        return;
    // Moving the start back by count brings the bottom count rows round to the top, where they are
    // blanked.
    if (top == 0 && bottom == rows_)
        top_ = slot(rows_ - count);
    else
        rotate(top, bottom, -count);
    for (int row = top; row < top + count; ++row)
        blankLine(lazyLine(row), blank);
}

void TerminalScreen::shiftColumns(int top, int bottom, int left, int right, int shift,
                                  const TerminalCell& blank) {
    const int count = qAbs(shift);
    const int width = right - left;
    const int outside = columns_ - width;
    // Example: 80 columns with left 2 and right 78 leave 4 cells outside against 76 inside, so a
    // shift of one row takes this path.
    if (2 * outside < width && count == 1) {
        // Cheaper to move whole rows and put back the cells outside the columns, which stay
        // where they are with the wrap flags. What the rows owe inside the columns moves
        // along. Row by row, the row leaving is swapped on towards where the blanks come in.
        const auto swapOutside = [&](TerminalLine& here, TerminalLine& next) {
            std::swap_ranges(here.cells.begin(), here.cells.begin() + left, next.cells.begin());
            std::swap_ranges(here.cells.begin() + right, here.cells.end(),
                             next.cells.begin() + right);
            std::swap(here.wrapped, next.wrapped);
        };
        if (top == 0 && bottom == rows_) {
            // The whole ring turns, and the cells outside are carried back the other way.
            top_ = slot(shift > 0 ? 1 : rows_ - 1);
            // For shift > 0, each row's own outside cells now sit one row up; swapping from the
            // bottom upward puts them back, and those of the row that came round from the top
            // travel up to row 0.
            const int step = shift > 0 ? -1 : 1;
            const int first = shift > 0 ? bottom - 1 : top;
            const int last = shift > 0 ? top : bottom - 1;
            lazyLine(first).settleOutside(left, right);
            for (int row = first; row != last; row += step) {
                TerminalLine& next = lazyLine(row + step);
                // Outside cells are settled before swap_ranges touches them; the first row is
                // settled before the loop because the loop settles only next.
                next.settleOutside(left, right);
                swapOutside(lazyLine(row), next);
            }
        } else {
            const int step = shift > 0 ? 1 : -1;
            const int first = shift > 0 ? top : bottom - 1;
            const int last = shift > 0 ? bottom - 1 : top;
            lazyLine(first).settleOutside(left, right);
            for (int row = first; row != last; row += step) {
                TerminalLine& here = lazyLine(row);
                TerminalLine& next = lazyLine(row + step);
                next.settleOutside(left, right);
                // here ends with next's inside and its own outside, while the leaving row's inside
                // is carried on to next, down to the row that is blanked.
                std::swap(here, next);
                swapOutside(here, next);
            }
        }
    } else {
        // Row by row, in the order that reads each source before it is overwritten.
        for (int i = 0; i < bottom - top - count; ++i) {
            const int row = shift > 0 ? top + i : bottom - 1 - i;
            TerminalLine& to = lazyLine(row);
            TerminalLine& from = lazyLine(row + shift);
            // When the source owes one cell over all of [left, right), the target is filled lazily
            // instead of copied.
            if (const TerminalCell* same = from.owedOver(left, right)) {
                to.fill(left, right, *same);
            } else {
                from.settle();
                std::copy(from.cells.begin() + left, from.cells.begin() + right,
                          to.claim(left, right) + left);
            }
        }
    }
    // The count rows the shift vacated: at the bottom for an upward shift, at the top otherwise.
    const int firstBlank = shift > 0 ? bottom - count : top;
    for (int row = firstBlank; row < firstBlank + count; ++row)
        lazyLine(row).fill(left, right, blank);
}

std::vector<TerminalLine> TerminalScreen::takeLines() {
    std::vector<TerminalLine> lines;
    lines.reserve(size_t(rows_));
    for (int row = 0; row < rows_; ++row)
        lines.push_back(std::move(line(row)));
    return lines;
}

void TerminalScreen::setLines(int rows, int columns, std::vector<TerminalLine> lines,
                              const TerminalCell& blank) {
    rows_ = qMax(1, rows);
    columns_ = qMax(1, columns);
    top_ = 0;
    // Lines beyond rows are dropped and missing ones are added empty; the loop then fills those
    // with blank and clears their wrap flag.
    lines.resize(size_t(rows_));
    lines_ = std::move(lines);
    for (TerminalLine& line : lines_) {
        line.settle();
        if (line.cells.size() != size_t(columns_)) {
            const bool empty = line.cells.empty();
            line.cells.resize(size_t(columns_), blank);
            if (empty)
                line.wrapped = false;
            // A wide character cut in half at the new edge goes.
            TerminalCell& last = line.cells.back();
            // Example: shrinking from 10 to 8 columns can leave cell 7 as the first half of a wide
            // character whose second half was cell 8.
            if (last.attrs & CellAttribute::Wide)
                last = blank;
        }
    }
}
