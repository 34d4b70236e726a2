#include "TerminalReflow.h"

#include <utility>

TerminalReflow reflowLines(std::vector<TerminalLine> lines, int columns,
                           std::vector<TerminalPosition> marks) {
    columns = qMax(1, columns);
    TerminalReflow result;
    result.marks = marks;

    struct Offset {
        size_t mark;
        size_t offset; // into the joined text of one logical line
    };
    std::vector<Offset> offsets;
    size_t first = 0;
    while (first < lines.size()) {
        // One logical line: rows [first, last] joined by automatic wraps.
        size_t last = first;
        while (last + 1 < lines.size() && lines[last].wrapped)
            ++last;
        std::vector<TerminalCell> text;
        offsets.clear();
        for (size_t row = first; row <= last; ++row) {
            for (size_t m = 0; m < marks.size(); ++m) {
                if (marks[m].row == int(row))
                    offsets.push_back({m, text.size() + size_t(qMax(0, marks[m].column))});
            }
            const std::vector<TerminalCell>& cells = lines[row].cells;
            auto end = cells.end();
            // The empty cell a wide character found no room in before going on to the next
            // row is no part of the text.
            if (row < last && !cells.empty() && isBlankCell(cells.back()) &&
                !lines[row + 1].cells.empty() &&
                (lines[row + 1].cells.front().attrs & CellAttribute::Wide))
                --end;
            text.insert(text.end(), cells.begin(), end);
        }
        // A wide character split over two rows of a one-column screen is whole again here,
        // unless one of its halves was overwritten meanwhile.
        repairWideHalves(text, 0, int(text.size()));
        size_t length = text.size();
        while (length > 0 && isBlankCell(text[length - 1]))
            --length;
        for (const Offset& at : offsets)
            length = qMax(length, at.offset);
        text.resize(length);

        // Split it again at the new width.
        const size_t firstRow = result.lines.size();
        result.lines.emplace_back();
        int column = 0;
        for (size_t i = 0; i <= text.size(); ++i) {
            const bool wide = i < text.size() && (text[i].attrs & CellAttribute::Wide);
            // Only a screen of one column splits a wide character, which it cannot hold.
            if (i < text.size() &&
                (column == columns || (wide && column == columns - 1 && column > 0))) {
                result.lines.back().cells.resize(size_t(columns));
                result.lines.back().wrapped = true;
                result.lines.emplace_back();
                column = 0;
            }
            for (const Offset& at : offsets) {
                if (at.offset != i)
                    continue;
                if (column == columns) {
                    result.lines.back().wrapped = true;
                    result.lines.emplace_back();
                    column = 0;
                }
                result.marks[at.mark] = {int(result.lines.size() - 1), column};
            }
            if (i == text.size())
                break;
            result.lines.back().cells.push_back(text[i]);
            ++column;
        }
        for (size_t row = firstRow; row < result.lines.size(); ++row)
            result.lines[row].cells.resize(size_t(columns));
        first = last + 1;
    }
    if (result.lines.empty()) {
        result.lines.emplace_back();
        result.lines.back().cells.resize(size_t(columns));
    }
    return result;
}
