#include "SSHConfigParser.h"

#include "BlankTrimming.h"
#include "LineReader.h"
#include "PathExpansion.h"
#include "RegularFile.h"
#include "ShellWords.h"
#include "Utf8Bytes.h"

#include <QFile>
#include <algorithm>
#include <glob.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int maxIncludeDepth = 4;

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

// The files an "include" word names, in glob's sorted order, as the bytes glob gives. The
// word keeps the bytes it had in the file, so a name that is not UTF-8 opens too.
QList<QByteArray> includedPaths(const QString& word) {
    QString pattern = expandTilde(word);
    if (!pattern.startsWith(u'/'))
        pattern = homePath() + QStringLiteral("/.ssh/") + pattern;
    glob_t matches{};
    QList<QByteArray> paths;
    if (glob(encodeKeepingBytes(pattern).constData(), 0, nullptr, &matches) == 0) {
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
        if (ascii ? key.size() == name.size() && key.compare(name, Qt::CaseInsensitive) == 0
                  : lowered == name)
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

// Past the blanks and tabs that open a line.
qsizetype firstNonBlank(QByteArrayView line) {
    qsizetype at = 0;
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t'))
        ++at;
    return at;
}

bool outOfTime(SSHConfigParser::Reading& reading) {
    if (!reading.deadline.hasExpired())
        return false;
    reading.cut = true;
    return true;
}

// Reads one file and what it includes; false when the depth limit stopped an include
// somewhere beneath it.
bool parseFile(const QByteArray& path, int depth, SSHConfigParser::Reading& reading);

// Acts on the lines of one file, from an open descriptor.
class FileReading {
public:
    FileReading(SSHConfigParser::Reading& reading, int depth)
        : reading_(reading)
        , depth_(depth) {}

    // False when the depth limit stopped an include beneath this file.
    bool readLines(int descriptor) {
        LineReader lines(descriptor, reading_.lineLimit);
        LineReader::Line line;
        while (!outOfTime(reading_) && lines.next(line)) {
            // Blank and comment lines, by far the most common, need no decoding.
            const qsizetype first = firstNonBlank(line.bytes);
            if (first == line.bytes.size() || line.bytes[first] == '#')
                continue;
            const QString text = decodeKeepingBytes(line.bytes);
            const QStringView trimmedLine = trimmed(QStringView(text), isTrimmableBlank);
            if (trimmedLine.isEmpty() || trimmedLine.front() == u'#')
                continue;
            if (const std::optional<KeyValue> pair = splitLine(trimmedLine))
                line.tooLong ? passOver(pair->keyword) : act(*pair);
        }
        return complete_;
    }

private:
    // A line too long to read whole: only its key is known. Lines after a "host" line
    // passed over must not reach the block before it.
    void passOver(Keyword keyword) {
        if (keyword == Keyword::Host || keyword == Keyword::Match)
            block_.clear();
        if (keyword != Keyword::Match && keyword != Keyword::Other)
            reading_.cut = true;
    }

    void act(const KeyValue& pair) {
        switch (pair.keyword) {
        case Keyword::Include:
            for (const QString& word : ShellWords::split(pair.value.toString())) {
                for (const QByteArray& included : includedPaths(word))
                    complete_ = parseFile(included, depth_ + 1, reading_) && complete_;
            }
            break;
        case Keyword::Host:
            block_.clear();
            for (const QString& word : ShellWords::split(pair.value.toString()))
                takeAlias(withKeptBytesReplaced(word));
            break;
        case Keyword::Match:
            block_.clear();
            break;
        case Keyword::HostName:
            fill(&ConfigHost::hostName, pair.value);
            break;
        case Keyword::User:
            fill(&ConfigHost::user, pair.value);
            break;
        case Keyword::Port:
            fill(&ConfigHost::port, pair.value);
            break;
        case Keyword::Other:
            break;
        }
    }

    void takeAlias(const QString& alias) {
        if (alias.contains(u'*') || alias.contains(u'?') || alias.startsWith(u'!') ||
            reading_.seen.contains(alias))
            return;
        if (reading_.out.size() >= reading_.aliasLimit) {
            reading_.cut = true;
            return;
        }
        reading_.seen.insert(alias);
        reading_.out.append(ConfigHost{alias, {}, {}, {}});
        block_.append(reading_.out.size() - 1);
    }

    void fill(QString ConfigHost::*field, QStringView value) {
        for (qsizetype index : block_) {
            QString& current = reading_.out[index].*field;
            if (current.isEmpty())
                current = withKeptBytesReplaced(value.toString());
        }
    }

    SSHConfigParser::Reading& reading_;
    int depth_;
    bool complete_ = true;
    // Positions in `out` of the aliases the last "host" line of this file created.
    QList<qsizetype> block_;
};

bool parseFile(const QByteArray& path, int depth, SSHConfigParser::Reading& reading) {
    if (outOfTime(reading))
        return true;
    const int descriptor = RegularFile::openForReading(path);
    if (descriptor < 0)
        return true;
    struct stat status {};
    ::fstat(descriptor, &status);
    const std::pair<quint64, quint64> identity{quint64(status.st_dev), quint64(status.st_ino)};
    const auto known = reading.files.constFind(identity);
    // Read before where it could reach as deep, or found nothing beyond the limit: no new
    // alias can come of reading it again.
    const bool nothingNew =
        known != reading.files.cend() && (known->depth <= depth || known->complete);
    if (nothingNew || depth > maxIncludeDepth) {
        ::close(descriptor);
        return nothingNew ? known->complete || known->depth > depth : false;
    }
    reading.files.insert(identity, {depth, true});
    ++reading.filesRead;
    const bool complete = FileReading(reading, depth).readLines(descriptor);
    reading.files[identity].complete = complete;
    return complete;
}

} // namespace

QList<ConfigHost> SSHConfigParser::readUserConfig(bool* cut) {
    Reading reading;
    parse(QFile::encodeName(expandTilde(QStringLiteral("~/.ssh/config"))), 0, reading);
    if (cut)
        *cut = reading.cut;
    return reading.out;
}

void SSHConfigParser::parse(const QByteArray& path, int depth, Reading& reading) {
    parseFile(path, depth, reading);
}
