// Records and stores for the host list's tests.
#pragma once

#include "Models/ConfigHost.h"
#include "Models/HostEntry.h"
#include "Models/HostStore.h"

#include <QFile>
#include <QStringList>

namespace fixtures {

// Builds a record with only these fields set; port defaults to 22, and identity file, jump host
// and the rest keep HostEntry's own defaults.
inline HostEntry host(const QString& name, const QString& address, const QString& group = {},
                      const QString& user = {}, const QString& note = {}, qint64 port = 22) {
    HostEntry entry;
    entry.name = name;
    entry.host = address;
    entry.group = group;
    entry.user = user;
    entry.note = note;
    entry.port = port;
    return entry;
}

inline ConfigHost alias(const QString& name, const QString& hostName = {}, const QString& user = {},
                        const QString& port = {}) {
    return {name, hostName, user, port};
}

inline QStringList titles(const QList<HostEntry>& hosts) {
    QStringList names;
    for (const HostEntry& entry : hosts)
        names.append(entry.name.isEmpty() ? entry.host : entry.name);
    return names;
}

inline QStringList aliases(const QList<ConfigHost>& configs) {
    QStringList names;
    for (const ConfigHost& config : configs)
        names.append(config.alias);
    return names;
}

// The hosts file of every store made in the test process.
inline QString hostsFile() {
    // The directory comes from the KELVO_DATA environment variable, so every HostStore in the
    // process shares this one file.
    return qEnvironmentVariable("KELVO_DATA") + "/hosts.json";
}

inline QByteArray fileBytes(const QString& path) {
    QFile file(path);
    // A file that cannot be opened gives empty bytes, so a missing file and an empty one look the
    // same here.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace fixtures
