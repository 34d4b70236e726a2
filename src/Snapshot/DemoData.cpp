/*
 * Provides the fixed content that the unattended mode puts on screen. It holds saved hosts in two
 * groups, two ssh configuration aliases, and a terminal transcript built around the first host.
 * Each call builds fresh values; nothing is cached here.
 */
#include "DemoData.h"

namespace DemoData {

namespace {

// Only the five listed fields are set; every other `HostEntry` field keeps its default.
HostEntry demoHost(const QString& name, const QString& group, const QString& host,
                   const QString& user, qint64 port) {
    HostEntry entry;
    entry.name = name;
    entry.group = group;
    entry.host = host;
    entry.user = user;
    entry.port = port;
    return entry;
}

} // namespace

// Five hosts: three in one group and two in another. The last one has an empty user, and one uses
// a non-default port.
QList<HostEntry> hosts() {
    return {
        demoHost(QStringLiteral("web-01"), QStringLiteral("生产"), QStringLiteral("10.0.1.11"),
                 QStringLiteral("deploy"), 22),
        demoHost(QStringLiteral("web-02"), QStringLiteral("生产"), QStringLiteral("10.0.1.12"),
                 QStringLiteral("deploy"), 22),
        demoHost(QStringLiteral("db-primary"), QStringLiteral("生产"), QStringLiteral("10.0.2.20"),
                 QStringLiteral("root"), 2222),
        demoHost(QStringLiteral("测试机"), QStringLiteral("测试"),
                 QStringLiteral("test.example.com"), QStringLiteral("ubuntu"), 22),
        demoHost(QStringLiteral("构建机"), QStringLiteral("测试"),
                 QStringLiteral("build.example.com"), QString(), 22),
    };
}

// Each brace list initialises the fields of `ConfigHost` in their declared order; each `QString()`
// leaves that field empty.
QList<ConfigHost> aliases() {
    return {
        {QStringLiteral("github.com"), QString(), QStringLiteral("git"), QString()},
        {QStringLiteral("nas"), QStringLiteral("192.168.1.10"), QStringLiteral("admin"),
         QStringLiteral("22")},
    };
}

QStringList transcript(const HostEntry& firstHost) {
    // `esc` starts the terminal colour sequences, and `reset` ends each coloured span.
    const QString esc = QStringLiteral("\x1b");
    const QString reset = esc + QStringLiteral("[0m");
    // The host's name appears in the prompt, but the user shown in the prompt is fixed and does
    // not come from `firstHost.user`.
    const QString prompt = esc + QStringLiteral("[32mdeploy@") + firstHost.name + reset +
                           QStringLiteral(":") + esc + QStringLiteral("[34m~") + reset +
                           QStringLiteral("$ ");
    // Every line ends in carriage return plus line feed, so the emulator returns to column 0
    // before each new line. The final bare prompt leaves the cursor waiting after it.
    return {
        esc + QStringLiteral("[2m→ ssh -o ServerAliveInterval=30 deploy@") + firstHost.host +
            reset + QStringLiteral("\r\n"),
        QStringLiteral(
            "Welcome to Ubuntu 22.04.4 LTS (GNU/Linux 5.15.0-105-generic x86_64)\r\n\r\n"),
        prompt + QStringLiteral("ls -la\r\n"),
        QStringLiteral("drwxr-xr-x 5 deploy deploy 4096 Oct 15 10:21 ") + esc +
            QStringLiteral("[34mapp") + reset + QStringLiteral("\r\n"),
        QStringLiteral("-rw-r--r-- 1 deploy deploy  220 Oct 15 10:21 .bashrc\r\n"),
        QStringLiteral("-rwxr-xr-x 1 deploy deploy 1832 Oct 15 10:21 ") + esc +
            QStringLiteral("[32mdeploy.sh") + reset + QStringLiteral("\r\n"),
        prompt + QStringLiteral("echo 中文显示正常 ✓\r\n中文显示正常 ✓\r\n"),
        prompt,
    };
}

} // namespace DemoData
