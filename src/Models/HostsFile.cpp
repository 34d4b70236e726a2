#include "HostsFile.h"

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
    QJsonArray array;
    for (const HostEntry& entry : hosts)
        array.append(entry.toJson());
    return QJsonDocument(array).toJson(QJsonDocument::Indented);
}

bool HostsFile::moveAside(const QString& path) {
    if (!pathIsTaken(path))
        return true;
    const QString base = path + QStringLiteral(".broken-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = base;
    for (int n = 2; pathIsTaken(target); ++n)
        target = base + u'-' + QString::number(n);
    // A rename needs no read permission, so even a file we could not open is kept.
    return QFile::rename(path, target);
}
