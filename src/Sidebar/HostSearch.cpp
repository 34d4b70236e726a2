#include "Sidebar/HostSearch.h"

#include "Models/BlankTrimming.h"

#include <QTextBoundaryFinder>

namespace {

// Characters that never join the next or the previous one into a single grapheme:
// Latin below the combining marks, and the CJK ideographs.
bool isPlainBase(char16_t c) {
    return c < 0x0300 || (c >= 0x3400 && c < 0xA000);
}

bool isGraphemeBoundary(const QString& text, qsizetype position) {
    if (position <= 0 || position >= text.size())
        return true;
    const char16_t before = text[position - 1].unicode();
    const char16_t after = text[position].unicode();
    if (isPlainBase(before) && isPlainBase(after) && !(before == u'\r' && after == u'\n'))
        return true;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(position);
    return finder.isAtBoundary();
}

} // namespace

namespace HostSearch {

QString folded(const QString& text) {
    return text.toLower().normalized(QString::NormalizationForm_C);
}

bool contains(const QString& foldedField, const QString& foldedQuery) {
    // "e" must not be found inside "é" written with a combining accent.
    for (qsizetype from = 0;;) {
        const qsizetype at = foldedField.indexOf(foldedQuery, from);
        if (at < 0)
            return false;
        if (isGraphemeBoundary(foldedField, at) &&
            isGraphemeBoundary(foldedField, at + foldedQuery.size()))
            return true;
        from = at + 1;
    }
}

bool matches(const QString& query, const QStringList& fields) {
    const QString needle = folded(trimBlanks(query));
    if (needle.isEmpty())
        return true;
    for (const QString& field : fields) {
        if (contains(folded(field), needle))
            return true;
    }
    return false;
}

} // namespace HostSearch
