#include "SSHConfigParser.h"

#include "BlankTrimming.h"
#include "PathExpansion.h"
#include "ShellWords.h"

#include <QFile>
#include <algorithm>
#include <fcntl.h>
#include <glob.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int maxIncludeDepth = 4;

bool isLineBreak(QChar c) {
    switch (c.unicode()) {
    case u'\n':
    case u'\v':
    case u'\f':
    case u'\r':
    case 0x0085:
    case 0x2028:
    case 0x2029:
        return true;
    default:
        return false;
    }
}

bool isKeySeparator(QChar c) {
    return c == u' ' || c == u'\t' || c == u'=';
}

bool isValueEdge(QChar c) {
    return isKeySeparator(c) || c == u'"';
}

template <typename Predicate> QStringView trimmed(QStringView text, Predicate strip) {
    while (!text.isEmpty() && strip(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && strip(text.back()))
        text.chop(1);
    return text;
}

// The file's text with bytes that are not UTF-8 replaced by U+FFFD, as ssh itself reads
// such a file without complaint; nothing when it cannot be read or is no regular file: a
// pipe with no writer or a device such as /dev/zero would stall start-up for good.
std::optional<QString> readText(const QByteArray& path) {
    const int descriptor = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0)
        return std::nullopt;
    QFile file;
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) ||
        !file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return QString::fromUtf8(bytes);
}

// The files an "include" word names, in glob's sorted order, as the bytes glob gives: a
// name that is not UTF-8 would not survive a trip through QString.
QList<QByteArray> includedPaths(const QString& word) {
    QString pattern = expandTilde(word);
    if (!pattern.startsWith(u'/'))
        pattern = homePath() + QStringLiteral("/.ssh/") + pattern;
    glob_t matches{};
    QList<QByteArray> paths;
    if (glob(QFile::encodeName(pattern).constData(), 0, nullptr, &matches) == 0) {
        paths.reserve(qsizetype(matches.gl_pathc));
        for (size_t i = 0; i < matches.gl_pathc; ++i)
            paths.append(QByteArray(matches.gl_pathv[i]));
    }
    globfree(&matches);
    return paths;
}

enum class Keyword { Include, Host, Match, HostName, User, Port, Other };

// Keywords match in any case, by Unicode lower-casing. A key of plain ASCII, as nearly every
// key is, is compared without making a lower-cased copy.
Keyword keywordOf(QStringView key) {
    static constexpr std::pair<QLatin1StringView, Keyword> keywords[] = {
        {QLatin1StringView("include"), Keyword::Include},
        {QLatin1StringView("host"), Keyword::Host},
        {QLatin1StringView("match"), Keyword::Match},
        {QLatin1StringView("hostname"), Keyword::HostName},
        {QLatin1StringView("user"), Keyword::User},
        {QLatin1StringView("port"), Keyword::Port},
    };
    const bool ascii =
        std::all_of(key.begin(), key.end(), [](QChar c) { return c.unicode() < 0x80; });
    const QString lowered = ascii ? QString() : key.toString().toLower();
    for (const auto& [name, keyword] : keywords) {
        if (ascii ? key.compare(name, Qt::CaseInsensitive) == 0 : lowered == name)
            return keyword;
    }
    return Keyword::Other;
}

struct KeyValue {
    Keyword keyword;
    QStringView value;
};

std::optional<KeyValue> splitLine(QStringView line) {
    qsizetype start = 0;
    while (start < line.size() && isKeySeparator(line[start]))
        ++start;
    qsizetype end = start;
    while (end < line.size() && !isKeySeparator(line[end]))
        ++end;
    if (end + 1 >= line.size())
        return std::nullopt;
    return KeyValue{keywordOf(line.sliced(start, end - start)),
                    trimmed(line.sliced(end + 1), isValueEdge)};
}

} // namespace

QList<ConfigHost> SSHConfigParser::readUserConfig() {
    Reading reading;
    parse(QFile::encodeName(expandTilde(QStringLiteral("~/.ssh/config"))), 0, reading);
    return reading.out;
}

void SSHConfigParser::parse(const QByteArray& path, int depth, Reading& reading) {
    if (depth > maxIncludeDepth || reading.filesRead >= maxFilesRead)
        return;
    ++reading.filesRead;
    const std::optional<QString> text = readText(path);
    if (!text)
        return;
    QList<ConfigHost>& out = reading.out;
    QSet<QString>& seen = reading.seen;

    // Positions in `out` of the aliases the last "host" line of this file created.
    QList<qsizetype> block;
    const auto fill = [&](QString ConfigHost::*field, QStringView value) {
        for (qsizetype index : block) {
            QString& current = out[index].*field;
            if (current.isEmpty())
                current = value.toString();
        }
    };

    qsizetype lineStart = 0;
    for (qsizetype i = 0; i <= text->size(); ++i) {
        if (i < text->size() && !isLineBreak(text->at(i)))
            continue;
        const QStringView line =
            trimmed(QStringView(*text).sliced(lineStart, i - lineStart), isTrimmableBlank);
        lineStart = i + 1;
        if (line.isEmpty() || line.front() == u'#')
            continue;
        const std::optional<KeyValue> pair = splitLine(line);
        if (!pair)
            continue;
        switch (pair->keyword) {
        case Keyword::Include:
            for (const QString& word : ShellWords::split(pair->value.toString())) {
                for (const QByteArray& included : includedPaths(word))
                    parse(included, depth + 1, reading);
            }
            break;
        case Keyword::Host:
            block.clear();
            for (const QString& alias : ShellWords::split(pair->value.toString())) {
                if (alias.contains(u'*') || alias.contains(u'?') || alias.startsWith(u'!') ||
                    seen.contains(alias))
                    continue;
                seen.insert(alias);
                out.append(ConfigHost{alias, {}, {}, {}});
                block.append(out.size() - 1);
            }
            break;
        case Keyword::Match:
            block.clear();
            break;
        case Keyword::HostName:
            fill(&ConfigHost::hostName, pair->value);
            break;
        case Keyword::User:
            fill(&ConfigHost::user, pair->value);
            break;
        case Keyword::Port:
            fill(&ConfigHost::port, pair->value);
            break;
        case Keyword::Other:
            break;
        }
    }
}
