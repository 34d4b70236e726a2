#include "SSHConfigParser.h"

#include "BlankTrimming.h"
#include "PathExpansion.h"
#include "ShellWords.h"

#include <QFile>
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
// such a file without complaint; nothing when it cannot be read.
std::optional<QString> readText(const QByteArray& path) {
    const int descriptor = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return std::nullopt;
    QFile file;
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || S_ISDIR(status.st_mode) ||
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

struct KeyValue {
    QString key; // lower-cased
    QString value;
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
    return KeyValue{line.sliced(start, end - start).toString().toLower(),
                    trimmed(line.sliced(end + 1), isValueEdge).toString()};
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
    const auto fill = [&](QString ConfigHost::*field, const QString& value) {
        for (qsizetype index : block) {
            QString& current = out[index].*field;
            if (current.isEmpty())
                current = value;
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
        const QString& key = pair->key;
        if (key == u"include") {
            for (const QString& word : ShellWords::split(pair->value)) {
                for (const QByteArray& included : includedPaths(word))
                    parse(included, depth + 1, reading);
            }
        } else if (key == u"host") {
            block.clear();
            for (const QString& alias : ShellWords::split(pair->value)) {
                if (alias.contains(u'*') || alias.contains(u'?') || alias.startsWith(u'!') ||
                    seen.contains(alias))
                    continue;
                seen.insert(alias);
                out.append(ConfigHost{alias, {}, {}, {}});
                block.append(out.size() - 1);
            }
        } else if (key == u"match") {
            block.clear();
        } else if (key == u"hostname") {
            fill(&ConfigHost::hostName, pair->value);
        } else if (key == u"user") {
            fill(&ConfigHost::user, pair->value);
        } else if (key == u"port") {
            fill(&ConfigHost::port, pair->value);
        }
    }
}
