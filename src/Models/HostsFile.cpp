#include "HostsFile.h"

#include "JsonReader.h"
#include "UuidText.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cstring>
#include <utility>

namespace {

QString hostsFileIn(QString folder) {
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder + QStringLiteral("hosts.json");
}

void appendUnicodeEscape(QByteArray& out, char16_t unit) {
    static constexpr char hex[] = "0123456789abcdef";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4)
        out += hex[(unit >> shift) & 0xf];
}

// Text without lone surrogates as UTF-8, with the escapes JSON requires and nothing else.
void appendEscapedUtf8(QByteArray& out, QStringView text) {
    const QByteArray utf8 = text.toUtf8();
    qsizetype plain = 0;
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        if (static_cast<unsigned char>(c) >= 0x20 && c != '"' && c != '\\')
            continue;
        out.append(utf8.constData() + plain, i - plain);
        plain = i + 1;
        switch (c) {
        case '"':
        case '\\':
            out += '\\';
            out += c;
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            appendUnicodeEscape(out, char16_t(c));
        }
    }
    out.append(utf8.constData() + plain, utf8.size() - plain);
}

// A JSON string. A lone surrogate, which UTF-8 cannot carry, is written as the escape it was
// read from, so the text reads back exactly as it was.
void appendString(QByteArray& out, const QString& text) {
    out += '"';
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!c.isSurrogate())
            continue;
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        appendEscapedUtf8(out, QStringView(text).sliced(start, i - start));
        appendUnicodeEscape(out, c.unicode());
        start = i + 1;
    }
    appendEscapedUtf8(out, QStringView(text).sliced(start));
    out += '"';
}

void appendMember(QByteArray& out, const char* key, const QString& text, bool last = false) {
    out += "        \"";
    out += key;
    out += "\": ";
    appendString(out, text);
    out += last ? "\n" : ",\n";
}

// The text field that a hosts-file key names, if any. Lengths are compared first: most
// keys differ in length from most names.
QString* textField(HostEntry& entry, QByteArrayView key) {
    static constexpr std::pair<QByteArrayView, QString HostEntry::*> fields[] = {
        {"name", &HostEntry::name},
        {"group", &HostEntry::group},
        {"host", &HostEntry::host},
        {"user", &HostEntry::user},
        {"identityFile", &HostEntry::identityFile},
        {"jumpHost", &HostEntry::jumpHost},
        {"startupCommand", &HostEntry::startupCommand},
        {"extraArgs", &HostEntry::extraArgs},
        {"note", &HostEntry::note},
    };
    for (const auto& [name, field] : fields) {
        if (key.size() == name.size() &&
            std::memcmp(key.data(), name.data(), size_t(name.size())) == 0)
            return &(entry.*field);
    }
    return nullptr;
}

// One member of a record, read leniently: a known key whose value is of another type, or
// does not fit, gives the field its default; other keys are passed over. False only when
// the text is not JSON.
bool readMember(JsonReader& json, HostEntry& entry) {
    const QByteArrayView key = json.memberKey();
    const JsonReader::Kind kind = json.next();
    if (key == "port") {
        entry.port = HostEntry::defaultPort;
        if (kind != JsonReader::Kind::Number)
            return json.skipValue();
        const std::optional<QByteArrayView> number = json.readNumber();
        if (!number)
            return false;
        entry.port = JsonReader::exactInteger(*number).value_or(entry.port);
        return true;
    }
    if (key == "id") {
        std::optional<QUuid> id;
        if (kind != JsonReader::Kind::String) {
            if (!json.skipValue())
                return false;
        } else if (const std::optional<QString> text = json.readString()) {
            id = parseUuidText(*text);
        } else {
            return false;
        }
        entry.id = id ? *id : QUuid::createUuid();
        return true;
    }
    QString* field = textField(entry, key);
    if (!field)
        return json.skipValue();
    if (kind != JsonReader::Kind::String) {
        field->clear();
        return json.skipValue();
    }
    std::optional<QString> text = json.readString();
    if (!text)
        return false;
    *field = std::move(*text);
    return true;
}

bool pathIsTaken(const QString& path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

} // namespace

QString HostsFile::location() {
    if (qEnvironmentVariableIsSet("KELVO_DATA")) {
        const QString folder = qEnvironmentVariable("KELVO_DATA");
        return hostsFileIn(folder.isEmpty() ? QDir::currentPath()
                                            : QDir::current().absoluteFilePath(folder));
    }
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty())
        return QString();
    return hostsFileIn(data + QStringLiteral("/Kelvo"));
}

std::optional<QList<HostEntry>> HostsFile::decode(const QByteArray& bytes) {
    // Read with a reader of our own rather than QJsonDocument: that one rejects a whole file
    // for one number out of double's range, rounds integers through double, and accepts some
    // text that is not JSON; building the records straight from the text is also far quicker.
    JsonReader json(bytes);
    if (!json.enterArray())
        return std::nullopt;
    QList<HostEntry> hosts;
    for (bool first = true; json.nextElement(first); first = false) {
        if (!json.enterObject())
            return std::nullopt;
        HostEntry entry;
        for (bool firstMember = true; json.nextMember(firstMember); firstMember = false) {
            if (!readMember(json, entry))
                return std::nullopt;
        }
        if (json.failed())
            return std::nullopt;
        hosts.append(std::move(entry));
    }
    if (json.failed() || !json.atEnd())
        return std::nullopt;
    return hosts;
}

QByteArray HostsFile::encode(const QList<HostEntry>& hosts) {
    // Written by hand rather than through QJsonDocument, which takes several times as long
    // for large files; the members come in sorted key order.
    QByteArray out;
    out.reserve(64 + hosts.size() * 400);
    out += "[\n";
    for (qsizetype i = 0; i < hosts.size(); ++i) {
        const HostEntry& entry = hosts[i];
        out += "    {\n";
        appendMember(out, "extraArgs", entry.extraArgs);
        appendMember(out, "group", entry.group);
        appendMember(out, "host", entry.host);
        appendMember(out, "id", uuidText(entry.id));
        appendMember(out, "identityFile", entry.identityFile);
        appendMember(out, "jumpHost", entry.jumpHost);
        appendMember(out, "name", entry.name);
        appendMember(out, "note", entry.note);
        out += "        \"port\": " + QByteArray::number(entry.port) + ",\n";
        appendMember(out, "startupCommand", entry.startupCommand);
        appendMember(out, "user", entry.user, true);
        out += i + 1 < hosts.size() ? "    },\n" : "    }\n";
    }
    out += "]\n";
    return out;
}

bool HostsFile::moveAside(const QString& path, QString* error) {
    if (!pathIsTaken(path))
        return true;
    const QString base = path + QStringLiteral(".broken-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = base;
    for (int n = 2; pathIsTaken(target); ++n)
        target = base + u'-' + QString::number(n);
    // A rename needs no read permission, so even a file we could not open is kept.
    QFile file(path);
    if (file.rename(target))
        return true;
    if (error)
        *error = file.errorString();
    return false;
}
