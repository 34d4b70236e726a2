#include "TerminalEngine.h"

#include "Terminal/TerminalSgr.h"

void TerminalEngine::csiDispatch(const TerminalParameters& parameters, QByteArrayView intermediates,
                                 char final) {
    if (intermediates.isEmpty() && final == 'b')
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
    case '@':
        if (state.insideColumns(cursor.column))
            buffer.scrollRight({cursor.row, cursor.column, cursor.row + 1, state.right}, count,
                               blank());
        state.cursor.pendingWrap = false;
        break;
    case 'A':
        cursorUp(count);
        break;
    case 'B':
    case 'e':
        cursorDown(count);
        break;
    case 'C':
    case 'a':
        cursorForward(count);
        break;
    case 'D':
        cursorBackward(count);
        break;
    case 'E':
        cursorDown(count);
        carriageReturn();
        break;
    case 'F':
        cursorUp(count);
        carriageReturn();
        break;
    case 'G':
    case '`':
        moveToOrigin(cursor.originMode ? cursor.row - state.top : cursor.row, count - 1);
        break;
    case 'H':
    case 'f':
        moveToOrigin(parameters.at(0, 1) - 1, parameters.at(1, 1) - 1);
        break;
    case 'I':
        tabForward(count);
        break;
    case 'J':
        eraseInDisplay(parameters.at(0, 0, false), false);
        break;
    case 'K':
        eraseInLine(parameters.at(0, 0, false), false);
        break;
    case 'L':
        insertLines(count, true);
        break;
    case 'M':
        insertLines(count, false);
        break;
    case 'P':
        if (state.insideColumns(cursor.column))
            buffer.scrollLeft({cursor.row, cursor.column, cursor.row + 1, state.right}, count,
                              blank());
        state.cursor.pendingWrap = false;
        break;
    case 'S':
        buffer.scrollUp(scrollRegion(), count, blank());
        break;
    case 'T':
        // With more parameters it is xterm's highlight mouse tracking, which Kelvo lacks.
        if (parameters.count <= 1)
            buffer.scrollDown(scrollRegion(), count, blank());
        break;
    case 'X':
        buffer.fill({cursor.row, cursor.column, cursor.row + 1, cursor.column + count}, blank());
        state.cursor.pendingWrap = false;
        break;
    case 'Z':
        tabBackward(count);
        break;
    case 'c':
        deviceAttributes(parameters, false);
        break;
    case 'd':
        moveToOrigin(count - 1, cursor.originMode ? cursor.column - state.left : cursor.column);
        break;
    case 'g':
        if (parameters.at(0, 0, false) == 0)
            state.tabStops[size_t(cursor.column)] = false;
        else if (parameters.at(0, 0, false) == 3)
            std::fill(state.tabStops.begin(), state.tabStops.end(), false);
        break;
    case 'h':
    case 'l':
        setModes(parameters, false, final == 'h');
        break;
    case 'm':
        applySgr(parameters, state.cursor.pen);
        break;
    case 'n':
        statusReport(parameters, false);
        break;
    case 'r':
        setMargins(parameters, buffer.rows(), state.top, state.bottom);
        break;
    case 's':
        // With left and right margins on, CSI s sets them instead of saving the cursor.
        if (state.leftRightMarginMode)
            setMargins(parameters, buffer.columns(), state.left, state.right);
        else
            saveCursor();
        break;
    case 't':
        windowReport(parameters);
        break;
    case 'u':
        restoreCursor();
        break;
    default:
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
    if (is("?", 'h') || is("?", 'l'))
        setModes(parameters, true, final == 'h');
    else if (is("?", 'J'))
        eraseInDisplay(parameters.at(0, 0, false), true);
    else if (is("?", 'K'))
        eraseInLine(parameters.at(0, 0, false), true);
    else if (is("?", 'n'))
        statusReport(parameters, true);
    else if (is(">", 'c'))
        deviceAttributes(parameters, true);
    else if (is(">", 'q'))
        versionReport(parameters);
    else if (is("!", 'p'))
        softReset();
    else if (is("$", 'p') || is("?$", 'p'))
        modeRequest(parameters, intermediates.startsWith('?'));
    else if (is(" ", 'q'))
        setCursorStyle(parameters.at(0, 0, false));
    else if (is("\"", 'q')) {
        // DECSCA: 1 protects what is written from here on from selective erases.
        const int protection = parameters.at(0, 0, false);
        if (protection == 1)
            state.cursor.pen.attrs |= CellAttribute::Protected;
        else if (protection == 0 || protection == 2)
            state.cursor.pen.attrs &= ~CellAttribute::Protected;
    } else if (is(" ", '@') || is(" ", 'A')) {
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
    } else if (is("$", 'v'))
        copyRectangle(parameters);
    else if (is("$", 'x'))
        fillRectangle(parameters);
    else if (is("$", 'z'))
        buffer.fill(rectangle(parameters, 0), blank());
    else if (is("$", '{'))
        buffer.fill(rectangle(parameters, 0), blank(), true);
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
