// Figures for large catalogues: loading and saving 10,000 hosts, reading 10,000 aliases
// spread over 50 included configuration files.
#include "KelvoTest.h"

#include "Models/HostStore.h"
#include "Models/SSHConfigParser.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <limits>

namespace {

constexpr int hostCount = 10000;
constexpr int configFiles = 50;

void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

QList<HostEntry> sampleHosts() {
    QList<HostEntry> hosts;
    for (int i = 0; i < hostCount; ++i) {
        HostEntry e;
        e.name = QStringLiteral("服务器 %1").arg(i);
        e.group = QStringLiteral("group-%1").arg(i % 40);
        e.host = QStringLiteral("10.%1.%2.%3").arg(i / 65536).arg(i / 256 % 256).arg(i % 256);
        e.port = 22 + i % 3;
        e.user = QStringLiteral("deploy");
        e.identityFile = QStringLiteral("~/.ssh/id_ed25519");
        e.extraArgs = QStringLiteral("-o 'StrictHostKeyChecking=accept-new'");
        e.note = QStringLiteral("rack %1").arg(i % 17);
        hosts.append(e);
    }
    return hosts;
}

void writeConfig() {
    const QString ssh = kelvo::test::homePath() + QStringLiteral("/.ssh");
    writeFile(ssh + QStringLiteral("/config"), "Include conf.d/*.conf\nHost *\n  User me\n");
    const int perFile = hostCount / configFiles;
    for (int f = 0; f < configFiles; ++f) {
        QByteArray text;
        for (int i = f * perFile; i < (f + 1) * perFile; ++i)
            text += "Host alias-" + QByteArray::number(i) + "\n    HostName host-" +
                    QByteArray::number(i) +
                    ".example.com\n    User deploy\n    Port 2222\n    IdentityFile ~/.ssh/k\n\n";
        writeFile(ssh + QStringLiteral("/conf.d/%1.conf").arg(f, 2, 10, QLatin1Char('0')), text);
    }
}

// The first run pays for fresh memory (page faults are costly on virtual machines); the best
// of the later runs shows the code itself.
template <typename Work> void measure(const char* what, Work work) {
    constexpr int runs = 6;
    QElapsedTimer timer;
    qint64 first = 0;
    qint64 best = std::numeric_limits<qint64>::max();
    qsizetype items = 0;
    for (int run = 0; run < runs; ++run) {
        timer.start();
        items = work();
        const qint64 elapsed = timer.nsecsElapsed();
        if (run == 0)
            first = elapsed;
        else
            best = std::min(best, elapsed);
    }
    std::printf("%-42s first %7.1f ms   best %7.1f ms   (%lld items)\n", what, first / 1e6,
                best / 1e6, static_cast<long long>(items));
}

} // namespace

int main(int argc, char** argv) {
    kelvo::test::isolateEnvironment();
    QCoreApplication app(argc, argv);

    HostStore writer;
    writer.setHosts(sampleHosts());
    measure("save 10,000 hosts", [&] {
        writer.save();
        return writer.hosts().size();
    });
    measure("load 10,000 hosts (a new store)", [] { return HostStore().hosts().size(); });

    writeConfig();
    measure("read 10,000 aliases from 50 included files",
            [] { return SSHConfigParser::readUserConfig().size(); });
    return 0;
}
