/*
 * Tests HostEntry's defaults, its address text, the ssh argument list it builds, and its equality
 * and hashing. The entry helper builds the records that feed the data-driven slots. The sshArgs
 * rows pin the exact words: every row starts with the keep-alive option, then come port, identity,
 * jump host and extra words, then -t and -- where a startup command or a destination beginning
 * with a dash needs them, and last the destination and command. One test runs the system ssh with
 * -G to show that no option is taken from the startup command.
 */
#include "KelvoTest.h"

#include "Models/HostEntry.h"

#include <QProcess>
#include <QSet>

namespace {

// Sets only host, user and port; every other member keeps HostEntry's defaults, including a fresh
// id.
HostEntry entry(const QString& host, const QString& user = {}, qint64 port = 22) {
    HostEntry e;
    e.host = host;
    e.user = user;
    e.port = port;
    return e;
}

} // namespace

class TestHostEntry : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void newRecord();
    void address_data();
    void address();
    void sshArgs_data();
    void sshArgs();
    void realSshTakesNoOptionFromTheStartupCommand_data();
    void realSshTakesNoOptionFromTheStartupCommand();
    void equalityAndHash();
};

void TestHostEntry::newRecord() {
    // Two default records must get distinct, non-null ids, so a new record can be told apart
    // without any caller assigning one.
    const HostEntry a, b;
    QVERIFY(!a.id.isNull());
    QVERIFY(a.id != b.id);
    QCOMPARE(a.port, 22);
    QVERIFY(a.name.isEmpty() && a.host.isEmpty() && a.note.isEmpty());
}

void TestHostEntry::address_data() {
    QTest::addColumn<HostEntry>("record");
    QTest::addColumn<QString>("address");
    // The address is user@host:port. The user part is dropped when the user is empty, and the port
    // part is dropped at the default 22. Port 0 and negative ports are printed as they are, not
    // treated as unset.
    QTest::newRow("user and port") << entry("db1", "root", 2222) << "root@db1:2222";
    QTest::newRow("host only") << entry("db1") << "db1";
    QTest::newRow("port 0") << entry("db1", {}, 0) << "db1:0";
    QTest::newRow("negative port") << entry("db1", {}, -5) << "db1:-5";
    QTest::newRow("empty host") << entry({}, "root") << "root@";
}

void TestHostEntry::address() {
    QFETCH(HostEntry, record);
    QFETCH(QString, address);
    QCOMPARE(record.address(), address);
}

void TestHostEntry::sshArgs_data() {
    QTest::addColumn<HostEntry>("record");
    QTest::addColumn<QStringList>("args");
    // A leading ~ in the identity file expands to this home, so expected paths are built from it.
    const QString home = kelvo::test::homePath();
    // Every startup command is followed by this, so the remote side runs the command and then
    // stays in a login shell.
    const QString suffix = "; exec \"$SHELL\" -l";

    HostEntry full = entry("db1", "root", 2222);
    full.identityFile = "~/.ssh/key";
    full.extraArgs = "-A -v";
    full.startupCommand = "uptime";
    // With a startup command, -t and -- follow the options, and the destination and the suffixed
    // command are the last two words.
    QTest::newRow("everything but a jump host")
        << full << QStringList{"-o",       "ServerAliveInterval=30",
                               "-p",       "2222",
                               "-i",       home + "/.ssh/key",
                               "-A",       "-v",
                               "-t",       "--",
                               "root@db1", "uptime" + suffix};
    QTest::newRow("host only") << entry("db1")
                               << QStringList{"-o", "ServerAliveInterval=30", "db1"};
    // Unlike the default 22, port 0 is passed on with -p, as is a negative port.
    QTest::newRow("port 0") << entry("db1", {}, 0)
                            << QStringList{"-o", "ServerAliveInterval=30", "-p", "0", "db1"};
    QTest::newRow("negative port")
        << entry("db1", {}, -1) << QStringList{"-o", "ServerAliveInterval=30", "-p", "-1", "db1"};
    // An empty host still yields one destination word, the empty string, rather than no word.
    QTest::newRow("empty host and user")
        << entry({}) << QStringList{"-o", "ServerAliveInterval=30", ""};
    QTest::newRow("user, empty host")
        << entry({}, "root") << QStringList{"-o", "ServerAliveInterval=30", "root@"};

    HostEntry plainKey = entry("h");
    plainKey.identityFile = "keys/id_ed25519";
    // A path without a tilde is passed through unchanged, even when it is relative.
    QTest::newRow("identity without tilde")
        << plainKey << QStringList{"-o", "ServerAliveInterval=30", "-i", "keys/id_ed25519", "h"};

    HostEntry unknownUserKey = entry("h");
    unknownUserKey.identityFile = "~no_such_user_kelvo/key";
    // A ~user that names no account is left as written, neither expanded nor rejected.
    QTest::newRow("tilde of an unknown user")
        << unknownUserKey
        << QStringList{"-o", "ServerAliveInterval=30", "-i", "~no_such_user_kelvo/key", "h"};

    HostEntry rootKey = entry("h");
    rootKey.identityFile = "~root/.ssh/id";
    // ~root expands to root's home directory, expected here to be /root.
    QTest::newRow("tilde of root")
        << rootKey << QStringList{"-o", "ServerAliveInterval=30", "-i", "/root/.ssh/id", "h"};

    HostEntry jump = entry("h");
    jump.jumpHost = "bastion -x";
    // The jump host is passed as one word even though it holds a space.
    QTest::newRow("jump host unchanged")
        << jump << QStringList{"-o", "ServerAliveInterval=30", "-J", "bastion -x", "h"};

    HostEntry blanks = entry("h");
    blanks.extraArgs = "   ";
    blanks.startupCommand = " ";
    // Blank extra args add no words. A blank startup command still counts, so -t, -- and the
    // suffixed command are all emitted.
    QTest::newRow("blank extra args and startup command")
        << blanks << QStringList{"-o", "ServerAliveInterval=30", "-t", "--", "h", " " + suffix};

    HostEntry quoted = entry("h");
    quoted.extraArgs = "-o 'ProxyCommand=nc %h %p' -L\t8080:localhost:80";
    // Extra args are split like shell words, with single quotes grouping and tabs separating, but
    // no shell ever runs them.
    QTest::newRow("extra args split into words")
        << quoted << QStringList{"-o", "ServerAliveInterval=30", "-o", "ProxyCommand=nc %h %p",
                                 "-L", "8080:localhost:80",      "h"};

    // Odd text stays one argument each: nothing here is ever seen by a local shell.
    HostEntry odd = entry("-oProxyCommand=touch /tmp/x", "a b;c");
    odd.jumpHost = "$(id)";
    QTest::newRow("odd text stays whole")
        << odd
        << QStringList{"-o", "ServerAliveInterval=30", "-J", "$(id)",
                       "a b;c@-oProxyCommand=touch /tmp/x"};

    // A destination that begins with "-" must not reach ssh as an option.
    QTest::newRow("host begins with a dash")
        << entry("-V") << QStringList{"-o", "ServerAliveInterval=30", "--", "-V"};
    // Only the first character of the whole destination word matters: user@host begins with a dash
    // here because the user does.
    QTest::newRow("user begins with a dash")
        << entry("h", "-oProxyCommand=touch /tmp/x")
        << QStringList{"-o", "ServerAliveInterval=30", "--", "-oProxyCommand=touch /tmp/x@h"};
    // Here the word starts with root@, so no -- is needed.
    QTest::newRow("host with a dash after a user")
        << entry("-V", "root") << QStringList{"-o", "ServerAliveInterval=30", "root@-V"};
    QTest::newRow("dash inside the host")
        << entry("web-1") << QStringList{"-o", "ServerAliveInterval=30", "web-1"};
    QTest::newRow("lone dash") << entry("-")
                               << QStringList{"-o", "ServerAliveInterval=30", "--", "-"};
    QTest::newRow("double dash") << entry("--")
                                 << QStringList{"-o", "ServerAliveInterval=30", "--", "--"};
    // A single -- goes after -t and before the destination, and it covers both the destination and
    // the command.
    HostEntry dashedWithCommand = entry("-V", {}, 2222);
    dashedWithCommand.startupCommand = "uptime";
    QTest::newRow("dash host, port and startup command")
        << dashedWithCommand
        << QStringList{"-o", "ServerAliveInterval=30", "-p", "2222", "-t", "--",
                       "-V", "uptime" + suffix};

    // ssh reads options again after the destination: a remote command must never be one.
    for (const char* command : {"-oProxyCommand=touch PWNED", "-V", "-G", "-", "--"}) {
        // Every startup command brings -t and --, so each of these dash-led commands lands after
        // the --.
        HostEntry dashedCommand = entry("db");
        dashedCommand.startupCommand = QString::fromUtf8(command);
        QTest::addRow("startup command %s", command)
            << dashedCommand << QStringList{"-o", "ServerAliveInterval=30",           "-t", "--",
                                            "db", QString::fromUtf8(command) + suffix};
    }
}

void TestHostEntry::sshArgs() {
    QFETCH(HostEntry, record);
    QFETCH(QStringList, args);
    QCOMPARE(record.sshArgs(), args);
}

// The same dash-led commands plus one plain command, each run past a real ssh.
void TestHostEntry::realSshTakesNoOptionFromTheStartupCommand_data() {
    QTest::addColumn<QString>("command");
    for (const char* command : {"-oProxyCommand=touch PWNED", "-V", "-G", "-", "--", "uptime"})
        QTest::addRow("%s", command) << QString::fromUtf8(command);
}

// "ssh -G" prints the options it would connect with, having parsed the whole argument list.
void TestHostEntry::realSshTakesNoOptionFromTheStartupCommand() {
    QFETCH(QString, command);
    HostEntry host = entry("db");
    host.startupCommand = command;
    QProcess ssh;
    // -F /dev/null keeps any user config out, and -G makes ssh print its resolved settings and
    // exit without connecting.
    ssh.start("/usr/bin/ssh", QStringList{"-F", "/dev/null", "-G"} + host.sshArgs());
    // Waits at most ten seconds, so a hung ssh fails the test instead of blocking the run.
    QVERIFY(ssh.waitForFinished(10000));
    const QString settings = QString::fromUtf8(ssh.readAllStandardOutput());
    QVERIFY2(ssh.exitCode() == 0, ssh.readAllStandardError().constData());
    // The hostname line shows db was taken as the destination, and the missing proxycommand shows
    // the command text was not read as an -o option.
    QVERIFY(settings.contains("\nhostname db\n"));
    QVERIFY(!settings.contains("proxycommand"));
}

// Equality is checked to depend on the note, the id and the port alike, and equal records must
// hash equally with and without a seed.
void TestHostEntry::equalityAndHash() {
    HostEntry a = entry("db1", "root", 2222);
    a.note = "n";
    HostEntry b = a;
    QCOMPARE(a, b);
    QCOMPARE(qHash(a), qHash(b));
    QCOMPARE(qHash(a, 7), qHash(b, 7));

    b.note = "m";
    QVERIFY(a != b);
    b = a;
    b.id = QUuid::createUuid();
    QVERIFY(a != b);
    b = a;
    b.port = 22;
    QVERIFY(a != b);

    // The set holds a twice and b once, so two distinct records remain.
    const QSet<HostEntry> set{a, a, b};
    QCOMPARE(set.size(), 2);
}

KELVO_TEST_MAIN(TestHostEntry)
#include "tst_hostentry.moc"
