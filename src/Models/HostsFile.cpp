#include "HostsFile.h"

#include "UuidText.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>

namespace {

QString hostsFileIn(QString folder) {
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder + QStringLiteral("hosts.json");
}

// A JSON string: UTF-8, with the escapes JSON requires and nothing else.
void appendString(QByteArray& out, const QString& text) {
    static constexpr char hex[] = "0123456789abcdef";
    const QByteArray utf8 = text.toUtf8();
    out += '"';
    qsizetype plain = 0;
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        if (static_cast<unsigned char>(c) >= 0x20 && c != '"' && c != '\\')
            continue;
        out.append(utf8.constData() + plain, i - plain);
        plain = i + 1;
        out += '\\';
        switch (c) {
        case '"':
        case '\\':
            out += c;
            break;
        case '\b':
            out += 'b';
            break;
        case '\f':
            out += 'f';
            break;
        case '\n':
            out += 'n';
            break;
        case '\r':
            out += 'r';
            break;
        case '\t':
            out += 't';
            break;
        default:
            out += "u00";
            out += hex[c >> 4];
            out += hex[c & 0xf];
        }
    }
    out.append(utf8.constData() + plain, utf8.size() - plain);
    out += '"';
}

void appendMember(QByteArray& out, const char* key, const QString& text, bool last = false) {
    out += "        \"";
    out += key;
    out += "\": ";
    appendString(out, text);
    out += last ? "\n" : ",\n";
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
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    const QJsonArray array = document.array();
    QList<HostEntry> hosts;
    hosts.reserve(array.size());
    for (const QJsonValue& element : array) {
        if (!element.isObject())
            return std::nullopt;
        hosts.append(HostEntry::fromJson(element.toObject()));
    }
    return hosts;
}

QByteArray HostsFile::encode(const QList<HostEntry>& hosts) {
    // Written by hand rather than through QJsonDocument, which takes several times as long
    // for large files; the members come in sorted key order, as HostEntry::toJson has them.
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
