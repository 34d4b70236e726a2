// A saved host: a plain value record, copied freely, identified by `id`.
#pragma once

#include <QString>
#include <QStringList>
#include <QUuid>

struct HostEntry {
    static constexpr qint64 defaultPort = 22;

    QUuid id = QUuid::createUuid();
    QString name;
    QString group;
    QString host;
    qint64 port = defaultPort;
    QString user;
    QString identityFile;
    QString jumpHost;
    QString startupCommand;
    QString extraArgs;
    QString note;

    // "user@host:port", the user part only when set, the port only when it is not 22.
    QString address() const;

    // The ssh client's argument list (without the program name), starting with the
    // keep-alive pair "-o" "ServerAliveInterval=30"; see destinationArgs() for its end.
    QStringList sshArgs() const;

    bool operator==(const HostEntry&) const = default;
};
// Every member moves as plain bytes, so lists of thousands of records grow without moving
// each record one by one.
Q_DECLARE_TYPEINFO(HostEntry, Q_RELOCATABLE_TYPE);

// Combines all eleven fields, so equal records hash equally.
size_t qHash(const HostEntry& entry, size_t seed = 0) noexcept;

// The two arguments that lead every argument list Kelvo hands to the ssh client.
inline const QStringList& keepAliveArgs() {
    static const QStringList pair{QStringLiteral("-o"), QStringLiteral("ServerAliveInterval=30")};
    return pair;
}

// The destination and an optional remote command as ssh's last arguments. "--" comes before
// them when the destination begins with "-" or a command follows: ssh reads options again
// after the destination, so neither may ever be taken for one.
QStringList destinationArgs(const QString& destination, const QString& remoteCommand = {});
