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
};

// Cells [first, end) of `cells` that are half of a wide character whose other half is gone
// keep their colours and show nothing.
inline void repairWideHalves(std::vector<TerminalCell>& cells, int first, int end) {
    const int count = int(cells.size());
    const auto has = [&](int column, quint16 flag) {
        return column >= 0 && column < count && (cells[size_t(column)].attrs & flag);
    };
    for (int column = qMax(0, first); column < qMin(count, end); ++column) {
        TerminalCell& cell = cells[size_t(column)];
        const bool orphan =
            ((cell.attrs & CellAttribute::Wide) && !has(column + 1, CellAttribute::WideTail)) ||
            ((cell.attrs & CellAttribute::WideTail) && !has(column - 1, CellAttribute::Wide));
        if (orphan) {
            cell.ch = 0;
            cell.attrs &= ~(CellAttribute::Wide | CellAttribute::WideTail);
        }
    }
}
