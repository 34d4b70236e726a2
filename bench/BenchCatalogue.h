// Large catalogues for the benchmarks: many saved hosts, and an ssh configuration whose
// aliases are spread over included files.
#pragma once

#include "Models/HostEntry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>

namespace bench {

inline void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

inline QList<HostEntry> sampleHosts(int count, int groups) {
    QList<HostEntry> hosts;
    hosts.reserve(count);
    for (int i = 0; i < count; ++i) {
        HostEntry e;
        e.name = QStringLiteral("服务器 web-%1").arg(i);
        e.group = QStringLiteral("机房 %1").arg(i % groups);
        e.host = QStringLiteral("10.%1.%2.%3").arg(i / 65536).arg(i / 256 % 256).arg(i % 256);
        e.user = i % 3 ? QStringLiteral("deploy") : QStringLiteral("root");
        e.port = i % 5 ? 22 : 2200 + i % 100;
        e.identityFile = i % 2 ? QString() : QStringLiteral("~/.ssh/id_ed25519");
        e.extraArgs = i % 4 ? QString() : QStringLiteral("-o 'StrictHostKeyChecking=accept-new'");
        e.note = i % 7 ? QString() : QStringLiteral("备注：第 %1 台，Rack %2").arg(i).arg(i % 40);
        hosts.append(e);
    }
    return hosts;
}

// ~/.ssh/config including `files` files under conf.d that declare `aliases` aliases in all.
inline void writeSshConfig(const QString& home, int aliases, int files) {
    const QString ssh = home + QStringLiteral("/.ssh");
    writeFile(ssh + QStringLiteral("/config"), "Include conf.d/*.conf\nHost *\n  User me\n");
    const int perFile = aliases / files;
    for (int f = 0; f < files; ++f) {
        QByteArray text;
        for (int i = f * perFile; i < (f + 1) * perFile; ++i)
            text += "Host alias-" + QByteArray::number(i) + "\n    HostName host-" +
                    QByteArray::number(i) +
                    ".example.com\n    User deploy\n    Port 2222\n    IdentityFile ~/.ssh/k\n\n";
        writeFile(ssh + QStringLiteral("/conf.d/%1.conf").arg(f, 2, 10, QLatin1Char('0')), text);
    }
}

} // namespace bench
