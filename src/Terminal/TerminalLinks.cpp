#include "TerminalLinks.h"

#include "Terminal/TerminalEmulator.h"

#include <QRegularExpression>
#include <vector>

namespace {

struct CellPosition {
    int index;
    int column;
};

TerminalLink linkBetween(const CellPosition& first, const CellPosition& last, const QString& url) {
    return TerminalLink{first.index, first.column, last.index, last.column + 1, url};
}

} // namespace

std::optional<TerminalLink> linkAt(const TerminalEmulator& emulator, int index, int column) {
    if (index < 0 || index >= emulator.lineCount() || column < 0 || column >= emulator.columns())
        return std::nullopt;

    // The logical line around the cell: rows joined by automatic wraps.
    int first = index;
    while (first > 0 && emulator.line(first - 1).wrapped)
        --first;
    int last = index;
    while (last + 1 < emulator.lineCount() && emulator.line(last).wrapped)
        ++last;
    std::vector<CellPosition> cells;
    for (int row = first; row <= last; ++row)
        for (int col = 0; col < emulator.columns(); ++col)
            cells.push_back({row, col});
    const auto cellAt = [&](const CellPosition& at) -> const TerminalCell& {
        return emulator.line(at.index).cells[size_t(at.column)];
    };
    const size_t target = size_t(index - first) * size_t(emulator.columns()) + size_t(column);

    if (const quint16 id = cellAt(cells[target]).link) {
        size_t start = target;
        size_t end = target;
        while (start > 0 && cellAt(cells[start - 1]).link == id)
            --start;
        while (end + 1 < cells.size() && cellAt(cells[end + 1]).link == id)
            ++end;
        return linkBetween(cells[start], cells[end], emulator.hyperlink(id));
    }

    // The text with, for each of its UTF-16 units, the cell it came from.
    QString text;
    std::vector<size_t> cellOf;
    for (size_t i = 0; i < cells.size(); ++i) {
        const QString part = emulator.cellText(cellAt(cells[i]));
        text += part;
        cellOf.insert(cellOf.end(), size_t(part.size()), i);
    }
    static const QRegularExpression address(QStringLiteral(
        R"((?:\b(?:https?|ftp|file)://|\bwww\.)[^\s<>"'`{}|\\^\x{3000}-\x{30FF}\x{FF00}-\x{FFEF}]+)"));
    for (auto it = address.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        QString url = match.captured();
        // Punctuation that ends a sentence, or closes a bracket opened before the address.
        while (!url.isEmpty() && QStringView(u".,;:!?'\")]").contains(url.back())) {
            if (url.back() == QLatin1Char(')') &&
                url.count(QLatin1Char('(')) >= url.count(QLatin1Char(')')))
                break;
            url.chop(1);
        }
        if (url.isEmpty())
            continue;
        const size_t start = cellOf[size_t(match.capturedStart())];
        const size_t end = cellOf[size_t(match.capturedStart() + url.size() - 1)];
        if (target < start || target > end)
            continue;
        if (url.startsWith(QLatin1String("www.")))
            url.prepend(QLatin1String("http://"));
        return linkBetween(cells[start], cells[end], url);
    }
    return std::nullopt;
}
