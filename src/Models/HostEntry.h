// A saved host: a plain value record, copied freely, identified by `id`.
#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QUuid>

struct HostEntry {
    QUuid id = QUuid::createUuid();
    QString name;
    QString group;
    QString host;
    qint64 port = 22;
    QString user;
    QString identityFile;
    QString jumpHost;
    QString startupCommand;
    QString extraArgs;
    QString note;

    // "user@host:port", the user part only when set, the port only when it is not 22.
    QString address() const;

    // The ssh client's argument list (without the program name), starting with the
    // keep-alive pair "-o" "ServerAliveInterval=30"; "--" comes before a destination that
    // begins with "-", so ssh never reads it as an option.
    QStringList sshArgs() const;

    // The hosts-file object: all eleven keys, the id as upper-case UUID text, port as integer.
    QJsonObject toJson() const;
    // Lenient: a missing, null or mistyped member takes its default; unknown keys are ignored.
    static HostEntry fromJson(const QJsonObject& object);

    bool operator==(const HostEntry&) const = default;
};

// Combines all eleven fields, so equal records hash equally.
size_t qHash(const HostEntry& entry, size_t seed = 0) noexcept;

// The two arguments that lead every argument list Kelvo hands to the ssh client.
inline const QStringList& keepAliveArgs() {
    static const QStringList pair{QStringLiteral("-o"), QStringLiteral("ServerAliveInterval=30")};
    return pair;
}
