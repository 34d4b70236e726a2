#include "TerminalEngine.h"

#include "Terminal/TerminalCharacterWidth.h"
#include "Terminal/TerminalEmulator.h"

#include <QScopedValueRollback>

namespace {

// `cell` (the pen with its character) into one cell, or two for a wide character.
void placeCharacter(TerminalCell* cells, const TerminalCell& cell, int width) {
    cells[0] = cell;
    if (width == 2) {
        cells[0].attrs |= CellAttribute::Wide;
        cells[1] = cell;
        cells[1].ch = 0;
        cells[1].attrs |= CellAttribute::WideTail;
    }
}

} // namespace

TerminalEngine::TerminalEngine(TerminalEmulator& emulator, int rows, int columns)
    : buffer(qMax(1, rows), qMax(1, columns), TerminalEmulator::scrollbackLimit)
    , emulator_(emulator) {
    state.resize(buffer.rows(), buffer.columns());
}

void TerminalEngine::resize(int rows, int columns) {
    // The cursor and the main screen's saved cursor follow their text on the main screen.
    const bool alternate = buffer.alternateActive();
    std::optional<TerminalCursor>& mainSaved = state.saved[0];
    // Where the program thinks the cursor is: after an earlier resize not yet written to,
    // where it was before that one.
    const std::optional<TerminalPosition>& known = state.lineFeedFrom;
    const bool lineEndedAtCursor = !alternate && ((known && known->row > state.cursor.row) ||
                                                  !buffer.line(state.cursor.row).wrapped);
    const int programColumn = known ? known->column : state.cursor.column;
    std::vector<TerminalPosition> marks;
    if (!alternate)
        marks.push_back({state.cursor.row, state.cursor.column});
    if (mainSaved)
        marks.push_back({mainSaved->row, mainSaved->column});
    buffer.resize(rows, columns, marks);
    auto mark = marks.begin();
    if (!alternate) {
        state.cursor.row = mark->row;
        state.cursor.column = mark->column;
        ++mark;
    }
    if (mainSaved) {
        mainSaved->row = mark->row;
        mainSaved->column = mark->column;
    }
    // What is not on the main screen keeps its place as far as the new size allows. A cursor
    // waiting to wrap stands on the character it wrote last: given room after that character
    // now, it moves on beside it; still at the edge, the wrap stays due.
    const auto settle = [&](TerminalCursor& cursor) {
        cursor.keepInside(buffer.rows(), buffer.columns());
        if (cursor.pendingWrap && cursor.column + 1 < buffer.columns()) {
            ++cursor.column;
            cursor.pendingWrap = false;
        }
    };
    settle(state.cursor);
    for (std::optional<TerminalCursor>& saved : state.saved) {
        if (saved)
            settle(*saved);
    }
    state.resize(buffer.rows(), buffer.columns());
    state.lineFeedFrom.reset();
    if (!alternate) {
        int last = state.cursor.row;
        while (lineEndedAtCursor && last + 1 < buffer.rows() && buffer.line(last).wrapped)
            ++last;
        const int column = qMin(programColumn, buffer.columns() - 1);
        if (last != state.cursor.row || column != state.cursor.column)
            state.lineFeedFrom = TerminalPosition{last, column};
    }
}

TerminalCell TerminalEngine::blank() const {
    // Erased cells take the background of the pen, as in xterm.
    TerminalCell cell;
    cell.bg = state.cursor.pen.bg;
    return cell;
}

char32_t TerminalEngine::translate(char c) {
    const TerminalCursor& cursor = state.cursor;
    const int set = state.singleShift >= 0 ? state.singleShift : cursor.shiftedIn;
    state.singleShift = -1;
    return mapCharset(cursor.charsets[set], c);
}

void TerminalEngine::printAscii(const char* bytes, qsizetype count) {
    state.lineFeedFrom.reset();
    const TerminalCursor& cursor = state.cursor;
    if (state.singleShift < 0 && !state.insertMode &&
        cursor.charsets[cursor.shiftedIn] == TerminalCharset::Ascii) {
        writeAscii(bytes, count);
        return;
    }
    for (qsizetype i = 0; i < count; ++i)
        put(translate(bytes[i]), 1);
}

void TerminalEngine::writeAscii(const char* bytes, qsizetype count) {
    if (count <= 0)
        return;
    TerminalCursor& cursor = state.cursor;
    state.lastPrinted = char32_t(uchar(bytes[count - 1]));
    TerminalCell cell = cursor.pen;
    while (count > 0) {
        if (cursor.pendingWrap && state.autowrap)
            wrap();
        const int right = rightEdge();
        const int start = cursor.column;
        const qsizetype room = right - start;
        TerminalCell* cells = buffer.line(cursor.row).cells.data() + start;
        if (!state.autowrap && count > room) {
            // Without autowrap the last column takes each character in turn: the last stays.
            for (qsizetype i = 0; i < room - 1; ++i) {
                cell.ch = char32_t(uchar(bytes[i]));
                cells[i] = cell;
            }
            cell.ch = char32_t(uchar(bytes[count - 1]));
            cells[room - 1] = cell;
            buffer.wrote(cursor.row, start, right);
            cursor.column = right - 1;
            cursor.pendingWrap = true;
            return;
        }
        const qsizetype run = qMin(count, room);
        for (qsizetype i = 0; i < run; ++i) {
            cell.ch = char32_t(uchar(bytes[i]));
            cells[i] = cell;
        }
        buffer.wrote(cursor.row, start, start + int(run));
        bytes += run;
        count -= run;
        if (start + run == right) {
            cursor.column = right - 1;
            cursor.pendingWrap = true;
        } else {
            cursor.column = start + int(run);
        }
    }
}

void TerminalEngine::print(const char32_t* characters, qsizetype count) {
    state.lineFeedFrom.reset();
    // A single shift applies to the next character, whatever it is.
    state.singleShift = -1;
    TerminalCursor& cursor = state.cursor;
    qsizetype i = 0;
    while (i < count) {
        // As many characters as fit in the row go straight in; marks, insert mode and a wide
        // character at the edge take the careful way one at a time.
        const int firstWidth = characterWidth(characters[i]);
        if (firstWidth == 0 || state.insertMode) {
            put(characters[i], firstWidth);
            ++i;
            continue;
        }
        if (cursor.pendingWrap && state.autowrap)
            wrap();
        const int right = rightEdge();
        const int start = cursor.column;
        int column = start;
        TerminalCell* cells = buffer.line(cursor.row).cells.data();
        TerminalCell cell = cursor.pen;
        while (i < count) {
            const char32_t character = characters[i];
            const int width = characterWidth(character);
            if (width == 0 || column + width > right)
                break;
            cell.ch = character;
            placeCharacter(cells + column, cell, width);
            column += width;
            state.lastPrinted = character;
            ++i;
        }
        if (column > start) {
            buffer.wrote(cursor.row, start, column);
            cursor.column = qMin(column, right - 1);
            cursor.pendingWrap = column == right;
        } else {
            put(characters[i], firstWidth);
            ++i;
        }
    }
}

void TerminalEngine::put(char32_t character, int width) {
    if (width == 0) {
        combine(character);
        return;
    }
    TerminalCursor& cursor = state.cursor;
    if (cursor.pendingWrap && state.autowrap)
        wrap();
    int right = rightEdge();
    if (cursor.column + width > right) {
        // A wide character that does not fit goes to the next row whole, or not at all.
        if (!state.autowrap)
            return;
        wrap();
        right = rightEdge();
        if (cursor.column + width > right)
            return;
    }
    const int start = cursor.column;
    // Left of the left margin xterm writes over the text even in insert mode.
    if (state.insertMode && start >= state.left)
        buffer.scrollRight({cursor.row, start, cursor.row + 1, right}, width, blank());
    TerminalCell cell = cursor.pen;
    cell.ch = character;
    placeCharacter(buffer.line(cursor.row).cells.data() + start, cell, width);
    buffer.wrote(cursor.row, start, start + width);
    state.lastPrinted = character;
    if (start + width == right) {
        cursor.column = right - 1;
        cursor.pendingWrap = true;
    } else {
        cursor.column = start + width;
    }
}

void TerminalEngine::combine(char32_t mark) {
    // The mark joins the character written last: left of the cursor, or under it when the
    // cursor waits at the end of the row.
    const TerminalCursor& cursor = state.cursor;
    int column = cursor.pendingWrap ? cursor.column : cursor.column - 1;
    if (column < 0) {
        state.lastPrinted = 0;
        return;
    }
    TerminalCell* cells = buffer.line(cursor.row).cells.data();
    if ((cells[column].attrs & CellAttribute::WideTail) && column > 0)
        --column;
    if (cells[column].ch == 0) {
        state.lastPrinted = 0;
        return;
    }
    cells[column].ch = buffer.combine(cells[column].ch, mark);
    buffer.touchRows(cursor.row, cursor.row + 1, true);
}

void TerminalEngine::wrap() {
    // Only a row that spans the whole width goes on in the next one for reflow and copying.
    if (state.left == 0 && state.right == buffer.columns())
        buffer.setWrapped(state.cursor.row);
    carriageReturn();
    index();
}

void TerminalEngine::repeat(int count, char32_t character) {
    if (character == 0)
        return;
    const int width = character < 0x80 ? 1 : characterWidth(character);
    if (width == 0)
        return;
    // After the cursor's row, the copies fill rows from the left margin to the right one.
    // Once twice the screen's rows are done, every row they reach is all copies, so further
    // rows change nothing on the screen but where the last one ends: the count is cut to that,
    // so no count can keep the terminal busy.
    const TerminalCursor& cursor = state.cursor;
    const int firstRow = (rightEdge() - cursor.column) / width;
    const int perRow = qMax(1, (state.right - state.left) / width);
    const int settled = firstRow + 2 * buffer.rows() * perRow;
    if (count > settled)
        count = settled + (count - settled) % perRow;
    if (!state.insertMode) {
        overwriteRepeated(count, character, width);
        return;
    }
    // In insert mode each row's share shifts the rest of that row once, not once per copy, so
    // that no count costs more than a few screenfuls of cells.
    while (count > 0) {
        if (cursor.pendingWrap && state.autowrap)
            wrap();
        if (cursor.column < state.left) {
            const int over = qMin(count, (state.left - cursor.column + width - 1) / width);
            overwriteRepeated(over, character, width);
            count -= over;
            continue;
        }
        const int right = rightEdge();
        const int run = qMin(count, (right - cursor.column) / width);
        if (run == 0) {
            put(character, width); // a wide character at the edge: wrapped or dropped
            --count;
            continue;
        }
        buffer.scrollRight({cursor.row, cursor.column, cursor.row + 1, right}, run * width,
                           blank());
        overwriteRepeated(run, character, width);
        count -= run;
    }
}

void TerminalEngine::overwriteRepeated(int count, char32_t character, int width) {
    const QScopedValueRollback<bool> overwrite(state.insertMode, false);
    if (character >= 0x80) {
        for (int i = 0; i < count; ++i)
            put(character, width);
        return;
    }
    char run[256];
    std::fill(std::begin(run), std::end(run), char(character));
    for (int done = 0; done < count; done += int(sizeof run))
        writeAscii(run, qMin<qsizetype>(sizeof run, count - done));
}

void TerminalEngine::execute(char32_t control) {
    state.lastPrinted = 0;
    if (control != 0x0D && control != 0x0A && control != 0x0B && control != 0x0C)
        state.lineFeedFrom.reset();
    switch (control) {
    case 0x07: // BEL: bell
        Q_EMIT emulator_.bell();
        break;
    case 0x08: // BS: backspace
        cursorBackward(1);
        break;
    case 0x09: // HT: tab
        tabForward(1);
        break;
    case 0x0A: // LF: line feed
    case 0x0B: // VT: vertical tab, as LF
    case 0x0C: // FF: form feed, as LF
        index();
        if (state.input.newline)
            carriageReturn();
        break;
    case 0x0D: // CR: carriage return
        carriageReturn();
        break;
    case 0x0E: // SO: shift out, G1 into GL
        state.cursor.shiftedIn = 1;
        break;
    case 0x0F: // SI: shift in, G0 into GL
        state.cursor.shiftedIn = 0;
        break;
    default:
        ++unknownSequences;
        break;
    }
}

void TerminalEngine::escDispatch(QByteArrayView intermediates, char final) {
    state.lastPrinted = 0;
    state.lineFeedFrom.reset();
    if (intermediates.isEmpty()) {
        switch (final) {
        case '6': // DECBI: back index
            backIndex();
            break;
        case '7': // DECSC: save the cursor
            saveCursor();
            break;
        case '8': // DECRC: restore the cursor
            restoreCursor();
            break;
        case '9': // DECFI: forward index
            forwardIndex();
            break;
        case '=': // DECKPAM: application keypad
            state.input.applicationKeypad = true;
            break;
        case '>': // DECKPNM: numeric keypad
            state.input.applicationKeypad = false;
            break;
        case 'D': // IND: index
            index();
            break;
        case 'E': // NEL: next line
            // As in xterm, the line feed comes first: from right of the right margin it
            // scrolls nothing.
            index();
            carriageReturn();
            break;
        case 'H': // HTS: set a tab stop
            state.tabStops[size_t(state.cursor.column)] = true;
            break;
        case 'M': // RI: reverse index
            reverseIndex();
            break;
        case 'N': // SS2: single shift G2
            state.singleShift = 2;
            break;
        case 'O': // SS3: single shift G3
            state.singleShift = 3;
            break;
        case 'Z': // DECID: identify
            deviceAttributes(TerminalParameters(), false);
            break;
        case 'c': // RIS: full reset
            fullReset();
            break;
        case 'n': // LS2: G2 into GL
            state.cursor.shiftedIn = 2;
            break;
        case 'o': // LS3: G3 into GL
            state.cursor.shiftedIn = 3;
            break;
        default:
            ++unknownSequences;
            break;
        }
        return;
    }
    if (intermediates.size() != 1) {
        ++unknownSequences;
        return;
    }
    switch (intermediates[0]) {
    case '(':
    case ')':
    case '*':
    case '+': {
        // SCS: designate G0, G1, G2 or G3; a set Kelvo lacks leaves the designation, as in xterm.
        const std::optional<TerminalCharset> charset = charsetFromFinal(final);
        if (charset)
            state.cursor.charsets[intermediates[0] - '('] = *charset;
        else
            ++unknownSequences;
        break;
    }
    case '#':
        if (final == '8') {
            // DECALN: the screen full of E, for aligning a display.
            state.resize(buffer.rows(), buffer.columns());
            TerminalCell cell;
            cell.ch = U'E';
            buffer.fill(buffer.whole(), cell);
            moveTo(0, 0);
        } else {
            ++unknownSequences;
        }
        break;
    case ' ':
        // S7C1T, S8C1T: answers with 7-bit or 8-bit controls.
        if (final == 'F' || final == 'G')
            state.eightBitControls = final == 'G';
        else
            ++unknownSequences;
        break;
    default:
        ++unknownSequences;
        break;
    }
}

int TerminalEngine::rightEdge() const {
    return state.cursor.column < state.right ? state.right : buffer.columns();
}

TerminalRect TerminalEngine::scrollRegion() const {
    return {state.top, state.left, state.bottom, state.right};
}

void TerminalEngine::moveTo(int row, int column) {
    TerminalCursor& cursor = state.cursor;
    cursor.row = qBound(0, row, buffer.rows() - 1);
    cursor.column = qBound(0, column, buffer.columns() - 1);
    cursor.pendingWrap = false;
}

void TerminalEngine::moveToOrigin(int row, int column) {
    if (!state.cursor.originMode) {
        moveTo(row, column);
        return;
    }
    moveTo(qBound(state.top, state.top + row, state.bottom - 1),
           qBound(state.left, state.left + column, state.right - 1));
}

// Cursor movement stops at a margin when it starts inside it, as in xterm.
void TerminalEngine::cursorUp(int count) {
    const TerminalCursor& cursor = state.cursor;
    const int limit = cursor.row >= state.top ? state.top : 0;
    moveTo(qMax(limit, cursor.row - count), cursor.column);
}

void TerminalEngine::cursorDown(int count) {
    const TerminalCursor& cursor = state.cursor;
    const int limit = cursor.row < state.bottom ? state.bottom - 1 : buffer.rows() - 1;
    moveTo(qMin(limit, cursor.row + count), cursor.column);
}

void TerminalEngine::cursorForward(int count) {
    const TerminalCursor& cursor = state.cursor;
    const int limit = rightEdge() - 1;
    moveTo(cursor.row, qMin(limit, cursor.column + count));
}

void TerminalEngine::cursorBackward(int count) {
    const TerminalCursor& cursor = state.cursor;
    const int limit = cursor.column >= state.left ? state.left : 0;
    const bool reverseWrap = state.reverseWrap && state.autowrap;
    // In reverse wraparound a wrap still due takes the first step, as in xterm.
    if (reverseWrap && cursor.pendingWrap)
        --count;
    if (reverseWrap && cursor.column - count < limit)
        cursorBackwardWrapping(count, limit);
    else
        moveTo(cursor.row, qMax(limit, cursor.column - count));
}

void TerminalEngine::cursorBackwardWrapping(int count, int left) {
    // As in xterm, the rows of the scroll region (of the screen for a cursor outside it) form
    // one ring of cells between the left margin and the right one: the count goes round it,
    // and from the region's first cell the cursor goes to its last, whatever the count.
    const TerminalCursor& cursor = state.cursor;
    const bool inRegion = state.insideRows(cursor.row);
    const int top = inRegion ? state.top : 0;
    const int rows = inRegion ? state.bottom - state.top : buffer.rows();
    const int width = state.right - left;
    const qint64 cells = qint64(rows) * width;
    qint64 offset = qint64(cursor.row - top) * width + (cursor.column - left);
    offset = offset == 0 ? cells - 1 : ((offset - count) % cells + cells) % cells;
    moveTo(top + int(offset / width), left + int(offset % width));
}

void TerminalEngine::carriageReturn() {
    const TerminalCursor& cursor = state.cursor;
    moveTo(cursor.row, cursor.column >= state.left ? state.left : 0);
    if (state.lineFeedFrom)
        state.lineFeedFrom->column = cursor.column;
}

void TerminalEngine::index() {
    const TerminalCursor& cursor = state.cursor;
    if (state.lineFeedFrom) {
        state.cursor.row = state.lineFeedFrom->row;
        state.cursor.column = state.lineFeedFrom->column;
        state.lineFeedFrom.reset();
    }
    if (cursor.row == state.bottom - 1) {
        state.cursor.pendingWrap = false;
        if (state.insideColumns(cursor.column))
            buffer.scrollUp(scrollRegion(), 1, blank());
    } else {
        moveTo(cursor.row + 1, cursor.column);
    }
}

void TerminalEngine::reverseIndex() {
    const TerminalCursor& cursor = state.cursor;
    if (cursor.row == state.top) {
        state.cursor.pendingWrap = false;
        if (state.insideColumns(cursor.column))
            buffer.scrollDown(scrollRegion(), 1, blank());
    } else {
        moveTo(cursor.row - 1, cursor.column);
    }
}

void TerminalEngine::backIndex() {
    const TerminalCursor& cursor = state.cursor;
    if (cursor.column == state.left) {
        if (state.insideRows(cursor.row))
            buffer.scrollRight(scrollRegion(), 1, blank());
    } else {
        moveTo(cursor.row, cursor.column - 1);
    }
}

void TerminalEngine::forwardIndex() {
    const TerminalCursor& cursor = state.cursor;
    if (cursor.column == state.right - 1) {
        if (state.insideRows(cursor.row))
            buffer.scrollLeft(scrollRegion(), 1, blank());
    } else {
        moveTo(cursor.row, cursor.column + 1);
    }
}

void TerminalEngine::tabForward(int count) {
    const int limit = rightEdge() - 1;
    int column = state.cursor.column;
    for (int i = 0; i < count && column < limit; ++i) {
        ++column;
        while (column < limit && !state.tabStops[size_t(column)])
            ++column;
    }
    // At the edge already, a tab leaves a pending wrap alone, as in xterm.
    if (column != state.cursor.column)
        moveTo(state.cursor.row, column);
}

void TerminalEngine::tabBackward(int count) {
    // xterm lets a backward tab cross the left margin.
    int column = state.cursor.column;
    for (int i = 0; i < count && column > 0; ++i) {
        --column;
        while (column > 0 && !state.tabStops[size_t(column)])
            --column;
    }
    moveTo(state.cursor.row, column);
}
