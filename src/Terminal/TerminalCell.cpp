/*
 * Lets a line owe a fill, copies of owedCell (or, when owedWide, owedCell and owedTail pairs) over
 * [owedFirst, owedEnd), instead of writing its cells. Fills try to stay owed, by growing,
 * replacing or narrowing the owed range; claim and settle write out what a caller is about to
 * touch, choosing the fewer cells to write.
 */
#include "TerminalCell.h"

#include <algorithm>

void TerminalLine::settle() {
    if (!owes())
        return;
    if (owedWide) {
        // Owed 4 to 8 wide gives heads at 4 and 6 and tails at 5 and 7.
        for (int column = owedFirst; column + 1 < owedEnd; column += 2) {
            cells[size_t(column)] = owedCell;
            cells[size_t(column + 1)] = owedTail;
        }
    } else {
        std::fill(cells.begin() + owedFirst, cells.begin() + owedEnd, owedCell);
    }
    owedFirst = owedEnd = 0;
    owedWide = false;
}

void TerminalLine::settleOutside(int first, int end) {
    // A wide run cannot be narrowed and is written out whole.
    if (owedWide && (owedFirst < first || owedEnd > end))
        settle();
    if (!owes())
        return;
    if (owedFirst < first)
        std::fill(cells.begin() + owedFirst, cells.begin() + qMin(owedEnd, first), owedCell);
    if (owedEnd > end)
        std::fill(cells.begin() + qMax(owedFirst, end), cells.begin() + owedEnd, owedCell);
    owedFirst = qMax(owedFirst, first);
    owedEnd = qMin(owedEnd, end);
    if (owedFirst >= owedEnd)
        owedFirst = owedEnd = 0;
}

TerminalCell* TerminalLine::claim(int first, int end) {
    // Wide characters owed are not cut: the line is written out first.
    if (owedWide && first < owedEnd && end > owedFirst)
        settle();
    // The owed range is narrowed to exclude [first, end); those cells are left unwritten for the
    // caller.
    if (owes() && first < end && first < owedEnd && end > owedFirst) {
        const int leftEnd = qMin(owedEnd, first);
        const int rightFirst = qMax(owedFirst, end);
        const bool left = owedFirst < leftEnd;
        const bool right = rightFirst < owedEnd;
        if (left && right) {
            // One range stays owed: the shorter side is written out.
            if (leftEnd - owedFirst <= owedEnd - rightFirst) {
                std::fill(cells.begin() + owedFirst, cells.begin() + leftEnd, owedCell);
                owedFirst = rightFirst;
            } else {
                std::fill(cells.begin() + rightFirst, cells.begin() + owedEnd, owedCell);
                owedEnd = leftEnd;
            }
        } else if (left) {
            owedEnd = leftEnd;
        } else if (right) {
            owedFirst = rightFirst;
        } else {
            owedFirst = owedEnd = 0;
        }
    }
    return cells.data();
}

void TerminalLine::fill(int first, int end, const TerminalCell& cell) {
    if (first >= end)
        return;
    Q_ASSERT(!(cell.attrs & (CellAttribute::Wide | CellAttribute::WideTail)));
    // A fill covering the owed range replaces it; the same cell touching or overlapping extends
    // it, so owed 0 to 10 plus 10 to 20 of that cell owes 0 to 20.
    const bool covers = first <= owedFirst && end >= owedEnd;
    if (owedWide && !covers)
        settle();
    const bool joins = cell == owedCell && first <= owedEnd && end >= owedFirst;
    if (!owes() || covers || joins) {
        owedFirst = owes() && joins ? qMin(first, owedFirst) : first;
        owedEnd = owes() && joins ? qMax(end, owedEnd) : end;
        owedCell = cell;
        owedWide = false;
        return;
    }
    // Either what stays owed outside [first, end) is written out and the fill is owed, or the
    // fill is written; whichever writes fewer cells.
    const int outside =
        qMax(0, qMin(owedEnd, first) - owedFirst) + qMax(0, owedEnd - qMax(owedFirst, end));
    // Owed 0 to 80 with 5 to 10 filled by another cell: 75 cells lie outside against 5 filled, so
    // the 5 are written through claim.
    if (outside < end - first) {
        settleOutside(first, end);
        owedFirst = first;
        owedEnd = end;
        owedCell = cell;
        return;
    }
    std::fill(claim(first, end) + first, cells.data() + end, cell);
}

void TerminalLine::fillWide(int first, int end, const TerminalCell& cell) {
    if (first >= end)
        return;
    // An owed range not covered by the new run is written out first, since only one run can be
    // owed.
    if (owes() && (first > owedFirst || end < owedEnd))
        settle();
    owedFirst = first;
    owedEnd = end;
    owedCell = cell;
    owedCell.attrs |= CellAttribute::Wide;
    owedTail = cell;
    owedTail.ch = 0;
    owedTail.attrs |= CellAttribute::WideTail;
    owedWide = true;
}
