#include "ShellWords.h"

#include <QTextBoundaryFinder>
#include <QVarLengthArray>
#include <algorithm>

namespace {

// Calls `visit` with each extended grapheme cluster of `text`, in order.
template <typename Visit> void forEachCharacter(const QString& text, Visit visit) {
    // In ASCII every unit is a character of its own, but for CR LF; the boundary finder
    // costs far more than the words it splits.
    if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; })) {
        for (qsizetype at = 0; at < text.size();) {
            const qsizetype length =
                text[at] == u'\r' && at + 1 < text.size() && text[at + 1] == u'\n' ? 2 : 1;
            visit(QStringView(text).sliced(at, length));
            at += length;
        }
        return;
    }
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

// The letters that the grapheme rules join to whatever follows them ("Prepend"): shown
// bare, they would hide the character after them inside one visible letter.
bool isPrependLetter(char32_t scalar) {
    return scalar == 0x0D4E || scalar == 0x111C2 || scalar == 0x111C3 || scalar == 0x1193F ||
           scalar == 0x11941 || scalar == 0x11A3A || (scalar >= 0x11A84 && scalar <= 0x11A89) ||
           scalar == 0x11D46 || scalar == 0x11F02;
}

// A shell reads these as part of a plain word, wherever they stand. Marks ride on the
// letter before them, so a decomposed accent stays bare.
bool isPlainWordScalar(char32_t scalar) {
    if (isPrependLetter(scalar))
        return false;
    if (scalar < 0x80)
        return QChar::isLetterOrNumber(scalar) ||
               QByteArrayView("@%_-+=:,./").contains(char(scalar));
    return QChar::isLetterOrNumber(scalar) || QChar::isMark(scalar);
}

// Judged scalar by scalar, so that nothing can hide behind a letter it is joined to. A
// tilde is expanded by the shell at the start of a word and, in a word shaped like an
// assignment, after "=" and ":"; elsewhere it is plain.
bool staysBare(QStringView argument) {
    if (argument.isEmpty())
        return false;
    char32_t previous = 0;
    for (const char32_t scalar : argument.toUcs4()) {
        const bool tildeIsPlain = previous != 0 && previous != u'=' && previous != u':';
        if (!(isPlainWordScalar(scalar) || (scalar == u'~' && tildeIsPlain)))
            return false;
        previous = scalar;
    }
    return true;
}

} // namespace

QStringList ShellWords::split(const QString& text) {
    QStringList words;
    // One buffer collects every word, unit by unit; each is copied out at its exact size.
    QVarLengthArray<QChar, 256> word;
    const auto endWord = [&] {
        words.append(word.isEmpty() ? QString() : QString(word.constData(), word.size()));
        word.clear();
    };
    char16_t openQuote = 0;
    bool metQuote = false;
    forEachCharacter(text, [&](QStringView character) {
        if (openQuote) {
            if (isSingle(character, openQuote))
                openQuote = 0;
            else
                word.append(character.data(), character.size());
        } else if (isSingle(character, u'"') || isSingle(character, u'\'')) {
            openQuote = character.front().unicode();
            metQuote = true;
        } else if (isWhiteSpace(character)) {
            if (!word.isEmpty() || metQuote)
                endWord();
            metQuote = false;
        } else {
            word.append(character.data(), character.size());
        }
    });
    if (!word.isEmpty() || metQuote)
        endWord();
    return words;
}

QString shellQuote(const QString& argument) {
    if (staysBare(argument))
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
