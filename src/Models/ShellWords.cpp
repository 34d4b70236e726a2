#include "ShellWords.h"

#include <QTextBoundaryFinder>

namespace {

// Calls `visit` with each extended grapheme cluster of `text`, in order.
template <typename Visit> void forEachCharacter(const QString& text, Visit visit) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end > 0; end = finder.toNextBoundary()) {
        visit(QStringView(text).sliced(start, end - start));
        start = end;
    }
}

char32_t firstScalar(QStringView character) {
    const QChar lead = character.front();
    if (lead.isHighSurrogate() && character.size() > 1 && character[1].isLowSurrogate())
        return QChar::surrogateToUcs4(lead, character[1]);
    return lead.unicode();
}

bool isSingle(QStringView character, char16_t c) {
    return character.size() == 1 && character.front() == c;
}

// QChar::isSpace is exactly Unicode White_Space: U+0009..U+000D, U+0085 and Zs, Zl, Zp.
bool isWhiteSpace(QStringView character) {
    return QChar::isSpace(firstScalar(character));
}

bool staysBare(QStringView character) {
    static const QString safe = QStringLiteral("@%_-+=:,./~");
    const char32_t scalar = firstScalar(character);
    if (QChar::isLetterOrNumber(scalar))
        return true;
    return character.size() == 1 && safe.contains(character.front());
}

} // namespace

QStringList ShellWords::split(const QString& text) {
    QStringList words;
    QString word;
    char16_t openQuote = 0;
    bool metQuote = false;
    forEachCharacter(text, [&](QStringView character) {
        if (openQuote) {
            if (isSingle(character, openQuote))
                openQuote = 0;
            else
                word += character;
        } else if (isSingle(character, u'"') || isSingle(character, u'\'')) {
            openQuote = character.front().unicode();
            metQuote = true;
        } else if (isWhiteSpace(character)) {
            if (!word.isEmpty() || metQuote)
                words.append(word);
            word.clear();
            metQuote = false;
        } else {
            word += character;
        }
    });
    if (!word.isEmpty() || metQuote)
        words.append(word);
    return words;
}

QString shellQuote(const QString& argument) {
    bool bare = !argument.isEmpty();
    forEachCharacter(argument, [&](QStringView character) { bare = bare && staysBare(character); });
    if (bare)
        return argument;
    QString quoted = argument;
    quoted.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + quoted + u'\'';
}

QString shellCommandLine(const QStringList& arguments) {
    QStringList quoted;
    quoted.reserve(arguments.size());
    for (const QString& argument : arguments)
        quoted.append(shellQuote(argument));
    return quoted.join(u' ');
}
