/*
 * Turns an anchor and an extent into a half-open range [start_, end_) of absolute points, widened
 * by update() to whole words or whole logical lines, and reads the emulator's rows to test and
 * extract that range. begin(), extend() and selectAll() set the anchor or the extent and then call
 * update(), which together with clear() is the only code that sets start_ and end_.
 */
#include "TerminalSelection.h"

#include "Terminal/TerminalEmulator.h"

namespace {

int indexOf(const TerminalEmulator& emulator, qint64 line) {
    // Clamps to the rows the emulator still holds, so a point whose line has left the scrollback
    // reads the oldest row.
    return int(
        qBound(qint64(0), line - emulator.firstLineNumber(), qint64(emulator.lineCount() - 1)));
}

// Characters that belong to a word besides letters and digits, so that a double click takes
// a whole path or address.
bool isWordCharacter(const QString& text) {
    const QChar c = text.at(0);
    // Only the first UTF-16 unit is tested; a surrogate, which starts a character outside the BMP,
    // counts as a word character.
    return c.isLetterOrNumber() || c.isMark() || QStringView(u"-#%&+,./:=?@_~").contains(c) ||
           c.isSurrogate();
}

// The second half of a wide character is of its first half's kind.
bool isWordCell(const TerminalEmulator& emulator, int index, int column) {
    const std::vector<TerminalCell>& cells = emulator.line(index).cells;
    if (column > 0 && (cells[size_t(column)].attrs & CellAttribute::WideTail))
        --column;
    const TerminalCell& cell = cells[size_t(column)];
    return cell.ch != 0 && isWordCharacter(emulator.cellText(cell));
}

} // namespace

void TerminalSelection::begin(TerminalPoint at, Unit unit, const TerminalEmulator& emulator) {
    unit_ = unit;
    anchor_ = at;
    extent_ = at;
    update(emulator);
}

void TerminalSelection::extend(TerminalPoint to, const TerminalEmulator& emulator) {
    extent_ = to;
    update(emulator);
}

void TerminalSelection::selectAll(const TerminalEmulator& emulator) {
    unit_ = Unit::Character;
    anchor_ = {emulator.firstLineNumber(), 0};
    extent_ = {emulator.firstLineNumber() + emulator.lineCount() - 1, emulator.columns()};
    update(emulator);
}

void TerminalSelection::clear() {
    start_ = {};
    end_ = {};
}

void TerminalSelection::update(const TerminalEmulator& emulator) {
    TerminalPoint from = qMin(anchor_, extent_);
    TerminalPoint to = qMax(anchor_, extent_);
    const int columns = emulator.columns();
    switch (unit_) {
    case Unit::Character:
        break;
    case Unit::Word: {
        const int fromIndex = indexOf(emulator, from.line);
        const int toIndex = indexOf(emulator, to.line);
        // Word and Line points name cells, so columns are clamped to the last cell rather than to
        // the boundary after it.
        from.column = qBound(0, from.column, columns - 1);
        to.column = qBound(0, to.column, columns - 1);
        // Only a word cell grows; pointing at a space selects just that one cell.
        if (isWordCell(emulator, fromIndex, from.column)) {
            while (from.column > 0 && isWordCell(emulator, fromIndex, from.column - 1))
                --from.column;
        }
        if (isWordCell(emulator, toIndex, to.column)) {
            while (to.column + 1 < columns && isWordCell(emulator, toIndex, to.column + 1))
                ++to.column;
        }
        // A wide character is taken whole.
        if (from.column > 0 &&
            (emulator.line(fromIndex).cells[size_t(from.column)].attrs & CellAttribute::WideTail))
            --from.column;
        if (to.column + 1 < columns &&
            (emulator.line(toIndex).cells[size_t(to.column + 1)].attrs & CellAttribute::WideTail))
            ++to.column;
        // Turns the last cell into the boundary after it. Example: in "ab cd", a double click on
        // column 1 grows left to 0, stays at 1 on the right, and becomes [0, 2).
        ++to.column;
        break;
    }
    case Unit::Line: {
        // The whole logical line, over rows joined by wrapping.
        int fromIndex = indexOf(emulator, from.line);
        int toIndex = indexOf(emulator, to.line);
        // A wrapped row continues on the next one, so the start climbs while the row above is
        // wrapped, and the end descends while its own row is.
        while (fromIndex > 0 && emulator.line(fromIndex - 1).wrapped)
            --fromIndex;
        while (toIndex + 1 < emulator.lineCount() && emulator.line(toIndex).wrapped)
            ++toIndex;
        from = {emulator.firstLineNumber() + fromIndex, 0};
        to = {emulator.firstLineNumber() + toIndex, columns};
        break;
    }
    }
    start_ = from;
    end_ = to;
}

bool TerminalSelection::contains(qint64 line, int column) const {
    const TerminalPoint cell{line, column};
    // Points compare by line, then by column: with start (5, 3) and end (6, 2), cell (5, 79) is in
    // and cell (6, 2) is not.
    return start_ <= cell && cell < end_;
}

bool TerminalSelection::touches(qint64 first, qint64 last) const {
    return !isEmpty() && first <= end_.line && last >= start_.line;
}

QString TerminalSelection::text(const TerminalEmulator& emulator) const {
    if (isEmpty())
        return QString();
    // Lines that have left the buffer are skipped, and the first line kept then starts at column
    // 0.
    const qint64 firstLine = qMax(start_.line, emulator.firstLineNumber());
    const qint64 lastLine = qMin(end_.line, emulator.firstLineNumber() + emulator.lineCount() - 1);
    const int columns = emulator.columns();
    QString text;
    for (qint64 line = firstLine; line <= lastLine; ++line) {
        const int index = int(line - emulator.firstLineNumber());
        const int from = line == start_.line ? start_.column : 0;
        const int to = line == end_.line ? end_.column : columns;
        QString part = emulator.cellsText(index, from, to);
        // Only a row selected up to its right edge that wraps into another selected row is joined;
        // its blanks are kept as part of the continued text.
        const bool joined = to >= columns && emulator.line(index).wrapped && line < lastLine;
        if (!joined) {
            qsizetype length = part.size();
            while (length > 0 && part.at(length - 1) == QLatin1Char(' '))
                --length;
            part.truncate(length);
        }
        text += part;
        if (!joined && line < lastLine)
            text += QLatin1Char('\n');
    }
    // Selected rows that hold only blanks at the end leave nothing but newlines, which are cut.
    while (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}
