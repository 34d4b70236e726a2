// The real program: starts offscreen on a home with hosts and an ssh configuration, leaves
// both untouched, and quits cleanly when asked.
#include "KelvoProcess.h"
#include "KelvoTest.h"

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
