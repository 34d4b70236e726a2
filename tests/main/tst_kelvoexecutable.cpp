// The real program: starts offscreen on a home with hosts and an ssh configuration, leaves
// both untouched, and quits cleanly when asked; one Kelvo per user.
#include "KelvoProcess.h"
#include "KelvoTest.h"

#include "main/SingleInstance.h"

#include <QLocalSocket>
#include <cerrno>
#include <csignal>

namespace {

// Whether the process has a handler installed for the signal (its SigCgt mask).
bool catchesSignal(pid_t pid, int signal) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signal - 1)) & 1;
    }
    return false;
}

// The hand-over socket of the Kelvo of that hosts file.
QString socketOf(const kelvo::test::KelvoProcess& kelvo, const QString& hostsFile) {
    return kelvo.runtimeFile(SingleInstance::socketName(hostsFile));
}

// Whether a Kelvo of that hosts file (by default the home's) has claimed it and takes
// requests from later starts.
bool listens(const kelvo::test::KelvoProcess& kelvo, const QString& hostsFile = {}) {
    QLocalSocket socket;
    socket.connectToServer(socketOf(kelvo, hostsFile.isEmpty() ? kelvo.hostsFile() : hostsFile));
    return socket.waitForConnected(1000);
}

// Ends a Kelvo the way a logout does and checks that it ended cleanly.
void terminate(QProcess& process) {
    ::kill(pid_t(process.processId()), SIGTERM);
    QVERIFY(process.waitForFinished(10000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
}

// A later start of the same user must hand over to the running Kelvo and end with 0, which
// it does only once the running one has answered that it raised its window.
void expectHandOver(kelvo::test::KelvoProcess& kelvo) {
    QProcess second;
    QVERIFY(kelvo.start(second));
    QVERIFY(second.waitForFinished(20000));
    QVERIFY2(second.exitStatus() == QProcess::NormalExit, second.readAll().constData());
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(kelvo.process().state(), QProcess::Running);
}

} // namespace

class KelvoExecutableTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void startsAndQuitsCleanlyWhenAsked_data() {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
    }
    void startsAndQuitsCleanlyWhenAsked() {
        QFETCH(int, signal);
        kelvo::test::KelvoProcess kelvo;
        const QByteArray hosts = "[{\"id\":\"3F2504E0-4F89-11D3-9A0C-0305E82C3301\",\"name\":"
                                 "\"web\",\"host\":\"10.0.0.1\","
                                 "\"port\":22}]";
        kelvo.writeFile("data/Kelvo/hosts.json", hosts);
        kelvo.writeFile(".ssh/config", "Host nas\n  HostName 10.0.0.2\n");
        QVERIFY(kelvo.start());

        const pid_t pid = pid_t(kelvo.process().processId());
        // Asking is only fair once Kelvo listens for the signal.
        QTRY_VERIFY_WITH_TIMEOUT(catchesSignal(pid, signal), 20000);
        QTest::qWait(500);
        QCOMPARE(kelvo.process().state(), QProcess::Running);

        ::kill(pid, signal);
        QVERIFY(kelvo.process().waitForFinished(10000));
        QVERIFY2(kelvo.process().exitStatus() == QProcess::NormalExit,
                 kelvo.process().readAll().constData());
        QCOMPARE(kelvo.process().exitCode(), 0);

        QFile file(kelvo.hostsFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), hosts);
    }

    void secondStartRaisesTheRunningKelvoAndEnds() {
        kelvo::test::KelvoProcess kelvo;
        const QByteArray hosts = "[{\"host\":\"10.0.0.1\"}]";
        kelvo.writeFile("data/Kelvo/hosts.json", hosts);
        QVERIFY(kelvo.start());
        QTRY_VERIFY_WITH_TIMEOUT(listens(kelvo), 20000);

        expectHandOver(kelvo);
        expectHandOver(kelvo);
        terminate(kelvo.process());

        QFile file(kelvo.hostsFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), hosts);
    }

    void crashedKelvoDoesNotBlockTheNextStart() {
        kelvo::test::KelvoProcess kelvo;
        QVERIFY(kelvo.start());
        QTRY_VERIFY_WITH_TIMEOUT(listens(kelvo), 20000);
        kelvo.process().kill();
        QVERIFY(kelvo.process().waitForFinished(10000));
        QVERIFY(QFileInfo::exists(socketOf(kelvo, kelvo.hostsFile())));
        QVERIFY(!listens(kelvo));

        QVERIFY(kelvo.start());
        QTRY_VERIFY_WITH_TIMEOUT(listens(kelvo), 20000);
        expectHandOver(kelvo);
        terminate(kelvo.process());
    }

    void kelvoOfOtherDataRunsBeside() {
        kelvo::test::KelvoProcess kelvo;
        QVERIFY(kelvo.start());
        QTRY_VERIFY_WITH_TIMEOUT(listens(kelvo), 20000);

        const QString otherData = kelvo.home() + QStringLiteral("/other");
        kelvo.environment().insert(QStringLiteral("KELVO_DATA"), otherData);
        QProcess other;
        QVERIFY(kelvo.start(other));
        QTRY_VERIFY_WITH_TIMEOUT(listens(kelvo, otherData + QStringLiteral("/hosts.json")), 20000);
        QCOMPARE(other.state(), QProcess::Running);
        QCOMPARE(kelvo.process().state(), QProcess::Running);
        QTRY_VERIFY_WITH_TIMEOUT(catchesSignal(pid_t(other.processId()), SIGTERM), 20000);
        terminate(other);
        terminate(kelvo.process());
    }

    void unattendedModeRunsBesideARunningKelvo() {
        kelvo::test::KelvoProcess kelvo;
        QVERIFY(kelvo.start());
        QTRY_VERIFY_WITH_TIMEOUT(listens(kelvo), 20000);

        const QString out = kelvo.home() + QStringLiteral("/out");
        QDir().mkpath(out);
        kelvo.environment().insert(QStringLiteral("KELVO_SNAPSHOT"), out);
        QProcess snapshot;
        QVERIFY(kelvo.start(snapshot));
        QVERIFY(snapshot.waitForFinished(30000));
        QCOMPARE(snapshot.exitCode(), 0);
        QVERIFY(QFileInfo::exists(out + QStringLiteral("/main.png")));
        QCOMPARE(kelvo.process().state(), QProcess::Running);
        terminate(kelvo.process());
    }

    void quittingEndsATabWhoseProgramIgnoresSigtermAndSighup() {
        kelvo::test::KelvoProcess kelvo;
        kelvo.writeFile("stubborn.sh",
                        "#!/bin/sh\ntrap '' TERM HUP\necho $$ > \"$HOME/stubborn.pid\"\n"
                        "exec sleep 100\n");
        const QString script = kelvo.home() + QStringLiteral("/stubborn.sh");
        QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        const QString out = kelvo.home() + QStringLiteral("/out");
        QDir().mkpath(out);
        // The live run opens a local tab with the user's shell and quits while it runs.
        kelvo.environment().insert(QStringLiteral("SHELL"), script);
        kelvo.environment().insert(QStringLiteral("KELVO_SNAPSHOT"), out);
        kelvo.environment().insert(QStringLiteral("KELVO_LIVE"), QString());
        QVERIFY(kelvo.start());
        QVERIFY(kelvo.process().waitForFinished(30000));
        QCOMPARE(kelvo.process().exitCode(), 0);

        QFile pidFile(kelvo.home() + QStringLiteral("/stubborn.pid"));
        QVERIFY(pidFile.open(QIODevice::ReadOnly));
        const pid_t pid = pid_t(pidFile.readAll().trimmed().toInt());
        QVERIFY(pid > 0);
        // Killed and reaped by Kelvo itself before it ended: no process has the pid now.
        QCOMPARE(::kill(pid, 0), -1);
        QCOMPARE(errno, ESRCH);
    }
};

KELVO_TEST_MAIN(KelvoExecutableTest)
#include "tst_kelvoexecutable.moc"
