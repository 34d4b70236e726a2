#include "TerminalScreen.h"

#include "Terminal/TerminalScrollback.h"

#include <utility>

TerminalScreen::TerminalScreen(int rows, int columns)
    : rows_(qMax(1, rows))
    , columns_(qMax(1, columns))
    , lines_(size_t(rows_)) {
    clear(TerminalCell());
}

void TerminalScreen::blankLine(TerminalLine& line, int columns, const TerminalCell& blank) {
    line.cells.assign(size_t(columns), blank);
    line.wrapped = false;
}

void TerminalScreen::clear(const TerminalCell& blank) {
    for (TerminalLine& line : lines_)
        blankLine(line, columns_, blank);
}

void TerminalScreen::scrollUp(int top, int bottom, int count, const TerminalCell& blank,
                              TerminalScrollback* scrollback) {
    top = qBound(0, top, rows_);
    bottom = qBound(top, bottom, rows_);
    count = qMin(count, bottom - top);
    if (count <= 0)
        return;
    if (top == 0 && bottom == rows_) {
        for (int i = 0; i < count; ++i) {
            TerminalLine& leaving = line(0);
            if (scrollback)
                scrollback->push(leaving);
            blankLine(leaving, columns_, blank);
            top_ = slot(1);
        }
        return;
    }
    if (scrollback && top == 0) {
        for (int row = 0; row < count; ++row)
            scrollback->push(line(row));
    }
    for (int row = top; row < bottom - count; ++row)
        std::swap(line(row), line(row + count));
    for (int row = bottom - count; row < bottom; ++row)
        blankLine(line(row), columns_, blank);
}

void TerminalScreen::scrollDown(int top, int bottom, int count, const TerminalCell& blank) {
    top = qBound(0, top, rows_);
    bottom = qBound(top, bottom, rows_);
    count = qMin(count, bottom - top);
    if (count <= 0)
        return;
    if (top == 0 && bottom == rows_) {
        for (int i = 0; i < count; ++i) {
            top_ = slot(rows_ - 1);
            blankLine(line(0), columns_, blank);
        }
        return;
    }
    for (int row = bottom - 1; row >= top + count; --row)
        std::swap(line(row), line(row - count));
    for (int row = top; row < top + count; ++row)
        blankLine(line(row), columns_, blank);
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
    lines.resize(size_t(rows_));
    lines_ = std::move(lines);
    for (TerminalLine& line : lines_) {
        if (line.cells.size() != size_t(columns_)) {
            const bool empty = line.cells.empty();
            line.cells.resize(size_t(columns_), blank);
            if (empty)
                line.wrapped = false;
            // A wide character cut in half at the new edge goes.
            TerminalCell& last = line.cells.back();
            if (last.attrs & CellAttribute::Wide)
                last = blank;
        }
    }
}
