/*
 * Splits typed text into shell words and builds ssh arguments: the keep-alive pair, then either
 * the port form of one host:port word or all the words unchanged. The title is the last word, or
 * the raw text when there are no words.
 */
#include "QuickConnect.h"

#include "Models/HostEntry.h"
#include "Models/PortText.h"
#include "Models/ShellWords.h"

namespace {

// The "-p port host" form of a single word, or nothing when it is not host:port.
std::optional<QStringList> hostAndPort(const QString& word) {
    const qsizetype colon = word.lastIndexOf(u':');
    // The last colon is used, and a word with "[" is left whole, so bracketed addresses pass
    // unchanged. E.g. "box:2222" gives "-p", "2222", "box"; when the text after the colon is not a
    // port, the word is also passed unchanged.
    if (colon < 0 || word.contains(u'['))
        return std::nullopt;
    const std::optional<qint64> port = parsePortText(word.mid(colon + 1));
    if (!port)
        return std::nullopt;
    return QStringList{QStringLiteral("-p"), QString::number(*port), word.left(colon)};
}

} // namespace

QuickConnectTarget quickConnectTarget(const QString& text) {
    const QStringList words = ShellWords::split(text);
    QuickConnectTarget target{keepAliveArgs(), words.isEmpty() ? text : words.last()};
    const std::optional<QStringList> split =
        words.size() == 1 ? hostAndPort(words.first()) : std::nullopt;
    target.args += split ? *split : words;
    return target;
}
