// Reading an emulator's screen in tests: rows and cells counted from the top of the screen,
// below the scrollback.
#pragma once

#include "Terminal/TerminalEmulator.h"

namespace kelvo::test {

inline QString screenRow(const TerminalEmulator& emulator, int row) {
    return emulator.lineText(emulator.scrollbackCount() + row);
}

inline const TerminalCell& screenCell(const TerminalEmulator& emulator, int row, int column) {
    return emulator.line(emulator.scrollbackCount() + row).cells[size_t(column)];
}

} // namespace kelvo::test
