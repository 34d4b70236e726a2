#include "TerminalEngine.h"

#include "Terminal/TerminalSgr.h"

void TerminalEngine::csiDispatch(const TerminalParameters& parameters, QByteArrayView intermediates,
                                 char final) {
    if (intermediates.isEmpty() && final == 'b') // REP: repeat the character before
        repeat(parameters.at(0, 1), state.lastPrinted);
    else if (intermediates.isEmpty())
        csiPlain(parameters, final);
    else
        csiIntermediate(parameters, intermediates, final);
    // Only a character printed right before can be repeated, as in xterm.
    state.lastPrinted = 0;
    state.lineFeedFrom.reset();
}

void TerminalEngine::csiPlain(const TerminalParameters& parameters, char final) {
    const TerminalCursor& cursor = state.cursor;
    const int count = parameters.at(0, 1);
    switch (final) {
    case '@': // ICH: insert blank characters
        if (state.insideColumns(cursor.column))
            buffer.scrollRight({cursor.row, cursor.column, cursor.row + 1, state.right}, count,
                               blank());
        state.cursor.pendingWrap = false;
        break;
    case 'A': // CUU: cursor up
        cursorUp(count);
        break;
    case 'B': // CUD: cursor down
    case 'e': // VPR: line position forward
        cursorDown(count);
        break;
    case 'C': // CUF: cursor forward
    case 'a': // HPR: character position forward
        cursorForward(count);
        break;
    case 'D': // CUB: cursor backward
        cursorBackward(count);
        break;
    case 'E': // CNL: cursor to the next line
        cursorDown(count);
        carriageReturn();
        break;
    case 'F': // CPL: cursor to the previous line
        cursorUp(count);
        carriageReturn();
        break;
    case 'G': // CHA: cursor to a column
    case '`': // HPA: character position absolute
        moveToOrigin(cursor.originMode ? cursor.row - state.top : cursor.row, count - 1);
        break;
    case 'H': // CUP: cursor position
    case 'f': // HVP: horizontal and vertical position
        moveToOrigin(parameters.at(0, 1) - 1, parameters.at(1, 1) - 1);
        break;
    case 'I': // CHT: tab forward
        tabForward(count);
        break;
    case 'J': // ED: erase in display
        eraseInDisplay(parameters.at(0, 0, false), false);
        break;
    case 'K': // EL: erase in line
        eraseInLine(parameters.at(0, 0, false), false);
        break;
    case 'L': // IL: insert lines
        insertLines(count, true);
        break;
    case 'M': // DL: delete lines
        insertLines(count, false);
        break;
    case 'P': // DCH: delete characters
        if (state.insideColumns(cursor.column))
            buffer.scrollLeft({cursor.row, cursor.column, cursor.row + 1, state.right}, count,
                              blank());
        state.cursor.pendingWrap = false;
        break;
    case 'S': // SU: scroll up
        buffer.scrollUp(scrollRegion(), count, blank());
        break;
    case 'T': // SD: scroll down
        // With more parameters it is xterm's highlight mouse tracking, which Kelvo lacks.
        if (parameters.count <= 1)
            buffer.scrollDown(scrollRegion(), count, blank());
        break;
    case 'X': // ECH: erase characters
        buffer.fill({cursor.row, cursor.column, cursor.row + 1, cursor.column + count}, blank());
        state.cursor.pendingWrap = false;
        break;
    case 'Z': // CBT: tab backward
        tabBackward(count);
        break;
    case 'c': // DA: primary device attributes
        deviceAttributes(parameters, false);
        break;
    case 'd': // VPA: line position absolute
        moveToOrigin(count - 1, cursor.originMode ? cursor.column - state.left : cursor.column);
        break;
    case 'g': // TBC: clear tab stops
        if (parameters.at(0, 0, false) == 0)
            state.tabStops[size_t(cursor.column)] = false;
        else if (parameters.at(0, 0, false) == 3)
            std::fill(state.tabStops.begin(), state.tabStops.end(), false);
        break;
    case 'h': // SM: set modes
    case 'l': // RM: reset modes
        setModes(parameters, false, final == 'h');
        break;
    case 'm': // SGR: character attributes
        applySgr(parameters, state.cursor.pen);
        break;
    case 'n': // DSR: device status report
        statusReport(parameters, false);
        break;
    case 'r': // DECSTBM: top and bottom margins
        setMargins(parameters, buffer.rows(), state.top, state.bottom);
        break;
    case 's': // DECSLRM: left and right margins, or SCOSC: save the cursor
        // With left and right margins on, CSI s sets them instead of saving the cursor.
        if (state.leftRightMarginMode)
            setMargins(parameters, buffer.columns(), state.left, state.right);
        else
            saveCursor();
        break;
    case 't': // XTWINOPS: window reports
        windowReport(parameters);
        break;
    case 'u': // SCORC: restore the cursor
        restoreCursor();
        break;
    default:
        ++unknownSequences;
        break;
    }
}

void TerminalEngine::csiIntermediate(const TerminalParameters& parameters,
                                     QByteArrayView intermediates, char final) {
    const TerminalCursor& cursor = state.cursor;
    const int count = parameters.at(0, 1);
    const auto is = [&](const char* expected, char expectedFinal) {
        return final == expectedFinal && intermediates == expected;
    };
    if (is("?", 'h') || is("?", 'l')) // DECSET, DECRST: DEC private modes
        setModes(parameters, true, final == 'h');
    else if (is("?", 'J')) // DECSED: selective erase in display
        eraseInDisplay(parameters.at(0, 0, false), true);
    else if (is("?", 'K')) // DECSEL: selective erase in line
        eraseInLine(parameters.at(0, 0, false), true);
    else if (is("?", 'n')) // DSR, DEC form
        statusReport(parameters, true);
    else if (is("?", 's')) // XTSAVE: save DEC private modes
        saveModes(parameters);
    else if (is("?", 'r')) // XTRESTORE: restore DEC private modes
        restoreModes(parameters);
    else if (is(">", 'c')) // DA2: secondary device attributes
        deviceAttributes(parameters, true);
    else if (is(">", 'q')) // XTVERSION: name and version
        versionReport(parameters);
    else if (is("!", 'p')) // DECSTR: soft reset
        softReset();
    else if (is("$", 'p') || is("?$", 'p')) // DECRQM: request a mode
        modeRequest(parameters, intermediates.startsWith('?'));
    else if (is(" ", 'q')) // DECSCUSR: cursor style
        setCursorStyle(parameters.at(0, 0, false));
    else if (is("\"", 'q')) {
        // DECSCA: 1 protects what is written from here on from selective erases.
        const int protection = parameters.at(0, 0, false);
        if (protection == 1)
            state.cursor.pen.attrs |= CellAttribute::Protected;
        else if (protection == 0 || protection == 2)
            state.cursor.pen.attrs &= ~CellAttribute::Protected;
    } else if (is(" ", '@') || is(" ", 'A')) {
        // SL, SR: scroll left, scroll right.
        if (state.insideRows(cursor.row) && state.insideColumns(cursor.column)) {
            if (final == '@')
                buffer.scrollLeft(scrollRegion(), count, blank());
            else
                buffer.scrollRight(scrollRegion(), count, blank());
        }
    } else if (is("'", '}') || is("'", '~')) {
        // DECIC, DECDC: columns inserted or deleted at the cursor, inside the margins.
        if (state.insideRows(cursor.row) && state.insideColumns(cursor.column)) {
            const TerminalRect columns{state.top, cursor.column, state.bottom, state.right};
            if (final == '}')
                buffer.scrollRight(columns, count, blank());
            else
                buffer.scrollLeft(columns, count, blank());
        }
    } else if (is("$", 'v')) // DECCRA: copy a rectangle
        copyRectangle(parameters);
    else if (is("$", 'x')) // DECFRA: fill a rectangle
        fillRectangle(parameters);
    else if (is("$", 'z')) // DECERA: erase a rectangle
        buffer.fill(rectangle(parameters, 0), blank());
    else if (is("$", '{')) // DECSERA: selective erase in a rectangle
        buffer.fill(rectangle(parameters, 0), blank(), true);
    else
        ++unknownSequences;
}

void TerminalEngine::eraseInDisplay(int mode, bool selective) {
    const TerminalCursor& cursor = state.cursor;
    const int rows = buffer.rows();
    const int columns = buffer.columns();
    switch (mode) {
    case 0:
        // From the top left corner it clears the screen, as some programs do instead of 2.
        if (cursor.row == 0 && cursor.column == 0) {
            buffer.fill(buffer.whole(), blank(), selective);
            break;
        }
        buffer.fill({cursor.row, cursor.column, cursor.row + 1, columns}, blank(), selective);
        buffer.fill({cursor.row + 1, 0, rows, columns}, blank(), selective);
        break;
    case 1:
        buffer.fill({0, 0, cursor.row, columns}, blank(), selective);
        buffer.fill({cursor.row, 0, cursor.row + 1, cursor.column + 1}, blank(), selective);
        break;
    case 2:
        buffer.fill(buffer.whole(), blank(), selective);
        break;
    case 3:
        buffer.clearScrollback();
        return;
    default:
        return;
    }
    state.cursor.pendingWrap = false;
}

void TerminalEngine::eraseInLine(int mode, bool selective) {
    const TerminalCursor& cursor = state.cursor;
    const int columns = buffer.columns();
    if (mode == 0)
        buffer.fill({cursor.row, cursor.column, cursor.row + 1, columns}, blank(), selective);
    else if (mode == 1)
        buffer.fill({cursor.row, 0, cursor.row + 1, cursor.column + 1}, blank(), selective);
    else if (mode == 2)
        buffer.fill({cursor.row, 0, cursor.row + 1, columns}, blank(), selective);
    else
        return;
    state.cursor.pendingWrap = false;
}

void TerminalEngine::insertLines(int count, bool insert) {
    // Only inside the margins; the lines deleted never go into the scrollback.
    const TerminalCursor& cursor = state.cursor;
    if (!state.insideRows(cursor.row) || !state.insideColumns(cursor.column))
        return;
    const TerminalRect below{cursor.row, state.left, state.bottom, state.right};
    if (insert)
        buffer.scrollDown(below, count, blank());
    else
        buffer.scrollUp(below, count, blank(), false);
    moveTo(cursor.row, state.left);
}

void TerminalEngine::setMargins(const TerminalParameters& parameters, int size, int& first,
                                int& end) {
    // Two lines or columns at least; the cursor goes home.
    const int from = parameters.at(0, 1);
    const int to = qMin(parameters.at(1, size), size);
    if (from >= to)
        return;
    first = from - 1;
    end = to;
    moveToOrigin(0, 0);
}

TerminalRect TerminalEngine::rectangle(const TerminalParameters& parameters, int first) const {
    // Counted from the margins' corner and kept inside them in origin mode.
    const bool origin = state.cursor.originMode;
    const TerminalRect bounds = origin ? scrollRegion() : buffer.whole();
    const int top = bounds.top + parameters.at(first, 1) - 1;
    const int left = bounds.left + parameters.at(first + 1, 1) - 1;
    const int bottom = bounds.top + parameters.at(first + 2, bounds.bottom - bounds.top);
    const int right = bounds.left + parameters.at(first + 3, bounds.right - bounds.left);
    return {qMax(top, bounds.top), qMax(left, bounds.left), qMin(bottom, bounds.bottom),
            qMin(right, bounds.right)};
}

void TerminalEngine::copyRectangle(const TerminalParameters& parameters) {
    const TerminalRect source = rectangle(parameters, 0);
    if (source.isEmpty())
        return;
    const bool origin = state.cursor.originMode;
    const int row = (origin ? state.top : 0) + parameters.at(5, 1) - 1;
    const int column = (origin ? state.left : 0) + parameters.at(6, 1) - 1;
    buffer.copy(source, row, column);
}

void TerminalEngine::fillRectangle(const TerminalParameters& parameters) {
    // Only printable characters of the Latin-1 range, as xterm takes them.
    const int character = parameters.at(0, 0, false);
    if (!(character >= 0x20 && character <= 0x7E) && !(character >= 0xA0 && character <= 0xFF))
        return;
    TerminalCell cell = state.cursor.pen;
    cell.ch = character < 0x80 ? translate(char(character)) : char32_t(character);
    buffer.fill(rectangle(parameters, 1), cell);
}

void TerminalEngine::setCursorStyle(int style) {
    // DECSCUSR: 0 and 1 blinking block, 2 steady block, 3 and 4 underline, 5 and 6 bar.
    if (style > 6)
        return;
    state.cursorBlinks = style <= 1 || style % 2 == 1;
    state.cursorShape = style <= 2   ? TerminalCursorShape::Block
                        : style <= 4 ? TerminalCursorShape::Underline
                                     : TerminalCursorShape::Bar;
}
