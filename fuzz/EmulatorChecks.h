// What the fuzz targets check of an emulator after each step: a broken invariant aborts, so
// that libFuzzer keeps the input.
#pragma once

#include "Terminal/TerminalEmulator.h"

#include <cstdio>
#include <cstdlib>

namespace fuzz {

inline void check(bool condition, const char* what) {
    if (condition)
        return;
    std::fprintf(stderr, "terminal invariant broken: %s\n", what);
    std::abort();
}

// Mostly small sizes, which keep the fuzzer fast; the top four byte values give sizes up to
// `large`, so big screens and the way back from them are tried too.
inline int sideFromByte(uchar byte, int small, int large) {
    constexpr uchar firstLarge = 0xFC;
    return byte < firstLarge ? 1 + byte % small : large - (byte - firstLarge) * 7;
}

inline void checkLine(const TerminalLine& line, int columns) {
    check(int(line.cells.size()) == columns, "every line as wide as the screen");
    // One column cannot hold a wide character: reflow puts its halves on two rows, so that it
    // comes back whole on a wider screen.
    if (columns == 1)
        return;
    for (int column = 0; column < columns; ++column) {
        const quint16 attrs = line.cells[size_t(column)].attrs;
        if (attrs & CellAttribute::Wide)
            check(column + 1 < columns &&
                      (line.cells[size_t(column + 1)].attrs & CellAttribute::WideTail),
                  "a wide character has its second half");
        if (attrs & CellAttribute::WideTail)
            check(column > 0 && (line.cells[size_t(column - 1)].attrs & CellAttribute::Wide),
                  "a second half follows its wide character");
    }
}

// The screen's cells after each step; at the end the scrollback's too, and every line's text
// (which costs an allocation per cell, too much for each step).
inline void readBack(TerminalEmulator& emulator, bool atEnd) {
    check(emulator.cursorRow() >= 0 && emulator.cursorRow() < emulator.rows(), "cursor row");
    check(emulator.cursorColumn() >= 0 && emulator.cursorColumn() < emulator.columns(),
          "cursor column");
    check(emulator.scrollbackCount() <= TerminalEmulator::scrollbackLimit, "scrollback limit");
    for (int i = atEnd ? 0 : emulator.scrollbackCount(); i < emulator.lineCount(); ++i) {
        checkLine(emulator.line(i), emulator.columns());
        if (atEnd)
            emulator.lineText(i);
    }
    emulator.title();
    const TerminalDamage damage = emulator.takeDamage();
    check(damage.firstRow <= damage.lastRow &&
              (damage.everything || damage.lastRow < emulator.rows()),
          "damage on the screen");
}

} // namespace fuzz
