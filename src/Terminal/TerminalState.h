// What the programs in a terminal have set: the cursor with its pen, the modes, the margins,
// the tab stops and the character sets. Plain data; the engine changes it.
#pragma once

#include "Terminal/TerminalCell.h"
#include "Terminal/TerminalCharsets.h"
#include "Terminal/TerminalInput.h"
#include "Terminal/TerminalReflow.h"

#include <QString>
#include <optional>
#include <utility>
#include <vector>

enum class TerminalCursorShape : quint8 { Block, Underline, Bar };

// Everything DECSC saves and DECRC restores.
struct TerminalCursor {
    int row = 0;
    int column = 0;
    TerminalCell pen; // its `ch` unused; Protected set by DECSCA
    bool originMode = false;
    // The last character went into the last column: with autowrap, the next one starts a new
    // row first; without, it takes the last column again.
    bool pendingWrap = false;
    TerminalCharset charsets[4] = {TerminalCharset::Ascii, TerminalCharset::Ascii,
                                   TerminalCharset::Ascii, TerminalCharset::Ascii};
    quint8 shiftedIn = 0; // the G set in use for GL (SI/SO, LS2, LS3)

    // Brought inside a screen of that size; moved off the character it wrote, it waits to
    // wrap no more.
    void keepInside(int rows, int columns);
};

// A default-made state, given a size with resize(), is the state at power-on.
struct TerminalState {
    // Margins to the whole screen; the columns beyond the old width get a tab stop every 8.
    void resize(int rows, int columns);

    // Whether `column` lies inside the left and right margins.
    bool insideColumns(int column) const { return column >= left && column < right; }
    bool insideRows(int row) const { return row >= top && row < bottom; }

    TerminalCursor cursor;
    // The cursor saved on each screen (0 main, 1 alternate); none until a program saves one.
    std::optional<TerminalCursor> saved[2];
    int singleShift = -1; // G2 or G3 for the next character only (SS2, SS3), -1 for none
    // Right after a resize moved the cursor with its text, the program still thinks of the
    // screen it knew: a line feed coming before anything but carriage returns goes on from
    // the last row of the cursor's line, in the column the program left the cursor in, so
    // the next line neither overwrites the rest of that line nor starts in its middle.
    std::optional<TerminalPosition> lineFeedFrom;

    // Scroll margins: rows [top, bottom) and, with leftRightMarginMode, columns [left, right).
    int top = 0;
    int bottom = 0;
    int left = 0;
    int right = 0;
    bool leftRightMarginMode = false; // DECLRMM
    // Backspace and cursor backward go on from the end of the row above (with autowrap).
    bool reverseWrap = false;
    // xterm's extended form: remembered and reported, with no further effect in xterm itself.
    bool reverseWrapExtended = false;
    std::vector<bool> tabStops;

    bool insertMode = false; // IRM
    // DECAWM. Not part of the saved cursor: as in xterm, restoring one keeps the current one.
    bool autowrap = true;
    bool reverseVideo = false;
    bool cursorVisible = true;
    bool cursorBlinks = true;
    TerminalCursorShape cursorShape = TerminalCursorShape::Block;
    bool eightBitControls = false; // answers start with C1 bytes (S8C1T)
    // A program is drawing a frame (mode 2026): the view keeps showing the last whole one.
    bool synchronizedOutput = false;
    TerminalInputModes input;
    // The DEC private modes a program saved (XTSAVE) with their values; only modes that can
    // change are kept, so this stays small.
    std::vector<std::pair<int, bool>> savedModes;

    // The character printed right before, for REP; 0 when anything else came between.
    char32_t lastPrinted = 0;
    QString title;
};
