/*
 * Keeps the screen's rows in a ring of lines, so that scrolling the whole screen only moves the
 * start index m_top instead of swapping every row. Lines leaving the top go to the scrollback by
 * swapping rather than copying, and the screen gets a recycled line back, which it always blanks.
 * takeLines and setLines move the rows out in screen order and back in at a new size.
 */
#include "TerminalScreen.h"

#include "platform/terminal/TerminalScrollback.h"

#include <utility>

// Sizes below one are raised to one, so every row always has at least one cell.
TerminalScreen::TerminalScreen(int rows, int columns)
    : m_rows(qMax(1, rows))
    , m_columns(qMax(1, columns))
    , m_lines(size_t(m_rows)) {
    clear(TerminalCell());
}

void TerminalScreen::blankLine(TerminalLine& line, int columns, const TerminalCell& blank) {
    line.cells.assign(size_t(columns), blank);
    line.wrapped = false;
}

void TerminalScreen::clear(const TerminalCell& blank) {
    for (TerminalLine& line : m_lines)
        blankLine(line, m_columns, blank);
}

void TerminalScreen::scrollUp(int top, int bottom, int count, const TerminalCell& blank,
                              TerminalScrollback* scrollback) {
    // Out-of-range bounds are clamped into the screen, and count is cut to the region's height:
    // top 2, bottom 6, count 9 scrolls by 4.
    top = qBound(0, top, m_rows);
    bottom = qBound(top, bottom, m_rows);
    count = qMin(count, bottom - top);
    if (count <= 0)
        return;
    // For the whole screen, each step blanks the leaving top row in place and moves m_top on by
    // one slot, so that line becomes the bottom row.
    if (top == 0 && bottom == m_rows) {
        for (int i = 0; i < count; ++i) {
            TerminalLine& leaving = line(0);
            if (scrollback)
                scrollback->push(leaving);
            blankLine(leaving, m_columns, blank);
            m_top = slot(1);
        }
        return;
    }
    // Only a region starting at row 0 feeds the scrollback; the recycled lines that push leaves in
    // these rows are moved down by the swaps below and blanked there.
    if (scrollback && top == 0) {
        for (int row = 0; row < count; ++row)
            scrollback->push(line(row));
    }
    // With top 2, bottom 6 and count 1, rows 2 to 4 take rows 3 to 5, and row 5 is blanked.
    for (int row = top; row < bottom - count; ++row)
        std::swap(line(row), line(row + count));
    for (int row = bottom - count; row < bottom; ++row)
        blankLine(line(row), m_columns, blank);
}

void TerminalScreen::scrollDown(int top, int bottom, int count, const TerminalCell& blank) {
    top = qBound(0, top, m_rows);
    bottom = qBound(top, bottom, m_rows);
    count = qMin(count, bottom - top);
    if (count <= 0)
        return;
    if (top == 0 && bottom == m_rows) {
        for (int i = 0; i < count; ++i) {
            m_top = slot(m_rows - 1);
            blankLine(line(0), m_columns, blank);
        }
        return;
    }
    for (int row = bottom - 1; row >= top + count; --row)
        std::swap(line(row), line(row - count));
    for (int row = top; row < top + count; ++row)
        blankLine(line(row), m_columns, blank);
}

// Row 0 goes first whatever m_top is, and the screen's own rows are left moved-from until setLines
// refills them.
std::vector<TerminalLine> TerminalScreen::takeLines() {
    std::vector<TerminalLine> lines;
    lines.reserve(size_t(m_rows));
    for (int row = 0; row < m_rows; ++row)
        lines.push_back(std::move(line(row)));
    return lines;
}

void TerminalScreen::setLines(int rows, int columns, std::vector<TerminalLine> lines,
                              const TerminalCell& blank) {
    m_rows = qMax(1, rows);
    m_columns = qMax(1, columns);
    // The incoming vector is already in screen order, so the ring starts again at slot 0.
    m_top = 0;
    // Missing rows come in as default lines with no cells and are widened below; extra rows at the
    // end are dropped.
    lines.resize(size_t(m_rows));
    m_lines = std::move(lines);
    for (TerminalLine& line : m_lines) {
        if (line.cells.size() != size_t(m_columns)) {
            const bool empty = line.cells.empty();
            line.cells.resize(size_t(m_columns), blank);
            if (empty)
                line.wrapped = false;
            // A wide character cut in half at the new edge goes.
            TerminalCell& last = line.cells.back();
            // When shrinking from 80 to 79 columns, a wide character whose first half was at
            // column 78 keeps only that half, which is blanked here.
            if (last.attrs & CellAttribute::Wide)
                last = blank;
        }
    }
}
