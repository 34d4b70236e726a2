#include "TerminalLinks.h"

#include "Terminal/TerminalEmulator.h"

#include <QRegularExpression>
#include <algorithm>
#include <vector>

namespace {

// An address is recognised up to this many cells from its start. Only the text this near the
// pointer is looked at, so what a Ctrl press costs does not grow with the line under it.
constexpr int maxAddressCells = 4096;

struct CellPosition {
    int index;
    int column;
};

TerminalLink linkBetween(const CellPosition& first, const CellPosition& last, const QString& url) {
    return TerminalLink{first.index, first.column, last.index, last.column + 1, url};
}

const TerminalCell& cellAt(const TerminalEmulator& emulator, const CellPosition& at) {
    return emulator.line(at.index).cells[size_t(at.column)];
}

// The cell before (after) `at` in its logical line, the rows joined by automatic wraps.
std::optional<CellPosition> cellBefore(const TerminalEmulator& emulator, CellPosition at) {
    if (at.column > 0)
        return CellPosition{at.index, at.column - 1};
    if (at.index > 0 && emulator.line(at.index - 1).wrapped)
        return CellPosition{at.index - 1, emulator.columns() - 1};
    return std::nullopt;
}

std::optional<CellPosition> cellAfter(const TerminalEmulator& emulator, CellPosition at) {
    if (at.column + 1 < emulator.columns())
        return CellPosition{at.index, at.column + 1};
    if (at.index + 1 < emulator.lineCount() && emulator.line(at.index).wrapped)
        return CellPosition{at.index + 1, 0};
    return std::nullopt;
}

TerminalLink hyperlinkAround(const TerminalEmulator& emulator, CellPosition at, quint16 id) {
    CellPosition start = at;
    CellPosition end = at;
    for (auto p = cellBefore(emulator, start); p && cellAt(emulator, *p).link == id;
         p = cellBefore(emulator, *p))
        start = *p;
    for (auto p = cellAfter(emulator, end); p && cellAt(emulator, *p).link == id;
         p = cellAfter(emulator, *p))
        end = *p;
    return linkBetween(start, end, emulator.hyperlink(id));
}

// Punctuation that ends a sentence, or closes a bracket opened before the address, is not
// part of it.
void trimTrailingPunctuation(QString& url) {
    qsizetype opened = url.count(QLatin1Char('('));
    qsizetype closed = url.count(QLatin1Char(')'));
    qsizetype length = url.size();
    while (length > 0 && QStringView(u".,;:!?'\")]").contains(url.at(length - 1))) {
        if (url.at(length - 1) == QLatin1Char(')')) {
            if (opened >= closed)
                break;
            --closed;
        }
        --length;
    }
    url.truncate(length);
}

} // namespace

std::optional<TerminalLink> linkAt(const TerminalEmulator& emulator, int index, int column) {
    if (index < 0 || index >= emulator.lineCount() || column < 0 || column >= emulator.columns())
        return std::nullopt;
    const CellPosition target{index, column};
    if (const quint16 id = cellAt(emulator, target).link)
        return hyperlinkAround(emulator, target, id);

    // The cells of the logical line from maxAddressCells before the target to as many after:
    // an address that starts earlier ends before the target.
    std::vector<CellPosition> cells{target};
    for (auto p = cellBefore(emulator, target); p && int(cells.size()) <= maxAddressCells;
         p = cellBefore(emulator, *p))
        cells.push_back(*p);
    std::reverse(cells.begin(), cells.end());
    const size_t targetCell = cells.size() - 1;
    for (auto p = cellAfter(emulator, target); p && cells.size() < targetCell + maxAddressCells;
         p = cellAfter(emulator, *p))
        cells.push_back(*p);

    // The text with, for each of its UTF-16 units, the cell it came from.
    QString text;
    std::vector<size_t> cellOf;
    for (size_t i = 0; i < cells.size(); ++i) {
        const QString part = emulator.cellText(cellAt(emulator, cells[i]));
        text += part;
        cellOf.insert(cellOf.end(), size_t(part.size()), i);
    }
    static const QRegularExpression address(QStringLiteral(
        R"((?:\b(?:https?|ftp|file)://|\bwww\.)[^\s<>"'`{}|\\^\x{3000}-\x{30FF}\x{FF00}-\x{FFEF}]+)"));
    for (auto it = address.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const auto from = cellOf.begin() + match.capturedStart();
        const size_t start = *from;
        const auto cut =
            std::lower_bound(from, cellOf.begin() + match.capturedEnd(), start + maxAddressCells);
        QString url = text.mid(match.capturedStart(), cut - from);
        trimTrailingPunctuation(url);
        if (url.isEmpty())
            continue;
        const size_t end = cellOf[size_t(match.capturedStart() + url.size() - 1)];
        if (targetCell < start || targetCell > end)
            continue;
        if (url.startsWith(QLatin1String("www.")))
            url.prepend(QLatin1String("http://"));
        return linkBetween(cells[start], cells[end], url);
    }
    return std::nullopt;
}
