/*
 * Fits the cursor and the state to a new screen size: the cursor is clamped, the margins go back
 * to the full screen, and the tab stops grow or shrink.
 */
#include "TerminalState.h"

namespace {
bool defaultTabStop(size_t column) {
    return column > 0 && column % 8 == 0;
}
} // namespace

void TerminalCursor::keepInside(int rows, int columns) {
    const int keptRow = qBound(0, row, rows - 1);
    const int keptColumn = qBound(0, column, columns - 1);
    if (keptRow != row || keptColumn != column)
        pendingWrap = false;
    row = keptRow;
    column = keptColumn;
}

void TerminalState::resize(int rows, int columns) {
    top = 0;
    bottom = rows;
    left = 0;
    right = columns;
    const int old = int(tabStops.size());
    tabStops.resize(size_t(columns));
    // Columns that existed before keep their stops. Widening from 80 to 100 columns sets stops at
    // 80, 88 and 96.
    for (int column = old; column < columns; ++column)
        tabStops[size_t(column)] = defaultTabStop(size_t(column));
}
