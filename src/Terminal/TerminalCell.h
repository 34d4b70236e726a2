// One character cell of the emulated screen and one row of them.
//
// Cells are kept at 16 bytes: a tab holds up to 550 rows of them (screen plus scrollback).
#pragma once

#include <QtGlobal>
#include <vector>

// A cell colour packed into 32 bits: the kind in the top byte, the value below.
namespace CellColor {
enum Kind : quint32 { Default = 0, Indexed = 1, Rgb = 2 };

constexpr quint32 indexed(int index) {
    return (Indexed << 24) | quint32(index & 0xFF);
}
constexpr quint32 rgb(int red, int green, int blue) {
    return (Rgb << 24) | (quint32(red & 0xFF) << 16) | (quint32(green & 0xFF) << 8) |
           quint32(blue & 0xFF);
}
constexpr Kind kind(quint32 color) {
    return Kind(color >> 24);
}
constexpr int index(quint32 color) {
    return int(color & 0xFF);
}
} // namespace CellColor

namespace CellAttribute {
enum : quint16 {
    Bold = 1 << 0,
    Dim = 1 << 1,
    Italic = 1 << 2,
    Underline = 1 << 3,
    DoubleUnderline = 1 << 4,
    Blink = 1 << 5,
    Reverse = 1 << 6,
    Strike = 1 << 7,
    Protected = 1 << 8, // kept by a selective erase (DECSCA)
    Wide = 1 << 9,      // the first half of a character two cells wide
    WideTail = 1 << 10, // the second half; holds no character of its own
    Conceal = 1 << 11,  // kept and copied as any text, drawn as blanks
};
}

struct TerminalCell {
    // Set in `ch` when it holds an index into the emulator's table of multi-code-point
    // characters (a base with combining marks, emoji sequences) instead of a code point.
    static constexpr char32_t ClusterBit = 0x80000000u;

    char32_t ch = 0; // 0: nothing written (shown as a blank)
    quint32 fg = CellColor::Default;
    quint32 bg = CellColor::Default;
    quint16 attrs = 0;
    quint16 link = 0; // hyperlink number (OSC 8), 0 for none

    bool operator==(const TerminalCell&) const = default;
};

static_assert(sizeof(TerminalCell) == 16, "cells must stay compact");

// A cell that shows nothing: no character, default background, nothing drawn over it.
inline bool isBlankCell(const TerminalCell& cell) {
    return cell.ch == 0 && cell.bg == CellColor::Default &&
           !(cell.attrs & (CellAttribute::Reverse | CellAttribute::WideTail));
}

struct TerminalLine {
    std::vector<TerminalCell> cells;
    bool wrapped = false; // the text goes on in the next line (an automatic wrap, not a newline)

    // Cells [owedFirst, owedEnd) are `owedCell` (or, when `owedWide`, pairs of `owedCell` and
    // `owedTail`, the halves of a wide character) but not yet written into `cells`: a scroll,
    // an erase or a fill costs one step per row, and a row's cells are written once, when it
    // is read. The screen and the scrollback hand out only lines that owe nothing.
    int owedFirst = 0;
    int owedEnd = 0;
    TerminalCell owedCell;
    TerminalCell owedTail;
    bool owedWide = false;

    bool owes() const { return owedFirst < owedEnd; }
    // Writes out what the line owes.
    void settle();
    // Writes out what the line owes outside cells [first, end).
    void settleOutside(int first, int end);
    const TerminalCell& cellAt(int column) const {
        if (column < owedFirst || column >= owedEnd)
            return cells[size_t(column)];
        return owedWide && (column - owedFirst) % 2 ? owedTail : owedCell;
    }
    // The cell every one of [first, end) is as owed, or null when they differ or are written.
    const TerminalCell* owedOver(int first, int end) const {
        return first >= owedFirst && end <= owedEnd && first < end && !owedWide ? &owedCell
                                                                                : nullptr;
    }
    // Cells [first, end) become `cell`, owed where that is cheaper than writing them. The cell
    // is never half of a wide character.
    void fill(int first, int end, const TerminalCell& cell);
    // Cells [first, end), an even count, become wide characters `cell`, owed when the line
    // owes nothing else.
    void fillWide(int first, int end, const TerminalCell& cell);
    // The caller overwrites cells [first, end) next: they are taken out of what is owed.
    TerminalCell* claim(int first, int end);
};

// Cells [first, end) of a row `count` wide, read and changed through `cellAt(column)`, that are
// half of a wide character whose other half is gone keep their colours and show nothing.
template <typename CellAt> void repairWideHalves(CellAt&& cellAt, int count, int first, int end) {
    const auto has = [&](int column, quint16 flag) {
        return column >= 0 && column < count && (cellAt(column).attrs & flag);
    };
    for (int column = qMax(0, first); column < qMin(count, end); ++column) {
        const quint16 attrs = cellAt(column).attrs;
        const bool orphan =
            ((attrs & CellAttribute::Wide) && !has(column + 1, CellAttribute::WideTail)) ||
            ((attrs & CellAttribute::WideTail) && !has(column - 1, CellAttribute::Wide));
        if (orphan) {
            TerminalCell& cell = cellAt(column);
            cell.ch = 0;
            cell.attrs &= ~(CellAttribute::Wide | CellAttribute::WideTail);
        }
    }
}

inline void repairWideHalves(std::vector<TerminalCell>& cells, int first, int end) {
    repairWideHalves([&](int column) -> TerminalCell& { return cells[size_t(column)]; },
                     int(cells.size()), first, end);
}

// Cells [first, end) of `line`. Owed cells are never changed: owed wide characters are whole.
inline void repairWideHalves(TerminalLine& line, int first, int end) {
    // Most edges hold no wide character at all: those are settled by a glance.
    const int from = qMax(0, first);
    const int to = qMin(int(line.cells.size()), end);
    bool wide = false;
    for (int column = from; column < to && !wide; ++column)
        wide = line.cellAt(column).attrs & (CellAttribute::Wide | CellAttribute::WideTail);
    if (!wide)
        return;
    repairWideHalves(
        [&](int column) -> TerminalCell& { return const_cast<TerminalCell&>(line.cellAt(column)); },
        int(line.cells.size()), first, end);
}
