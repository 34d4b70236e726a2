// The live check of the unattended mode, run in this process so that the user can close a
// tab while it runs: the report still reads every session's own terminal.
#include "KelvoTest.h"
#include "LocalShell.h"
#include "ScopedEnv.h"

#include "Sessions/Session.h"
#include "SessionsPane/SessionsController.h"
#include "Snapshot/Snapshot.h"
#include "main/AppDelegate.h"

#include <QFile>

class LiveModeTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void theReportReadsTheTerminalOfATabClosedDuringTheRun() {
        LocalShell::useSleeping();
        const QString out = kelvo::test::homePath() + QStringLiteral("/out");
        QVERIFY(QDir().mkpath(out));
        const kelvo::test::ScopedEnv live("KELVO_LIVE", QByteArray());
        AppDelegate app;
        Snapshot::run(app, out);
        const std::shared_ptr<Session> local = app.sessions()->current();
        QVERIFY(local);
        QCOMPARE(local->title(), QStringLiteral("本地"));
        QTRY_VERIFY(local->terminal()->bufferText().contains(QStringLiteral("ready")));

        // The close-tab command, as Ctrl+Shift+W gives it, a second into the run.
        QTest::qWait(1000);
        app.closeTab();
        QVERIFY(!app.sessions()->view(*local));

        const QString reportPath = out + QStringLiteral("/live.txt");
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(reportPath), 15000);
        QFile file(reportPath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString report = QString::fromUtf8(file.readAll());
        const qsizetype localAt = report.indexOf(QStringLiteral("=== 本地 running="));
        QVERIFY2(report.startsWith(QStringLiteral("=== live running=")), qPrintable(report));
        QVERIFY2(localAt > 0, qPrintable(report));
        const QString localBlock = report.mid(localAt);
        QVERIFY2(localBlock.startsWith(QStringLiteral("=== 本地 running=false\nready\n")),
                 qPrintable(localBlock));
        QVERIFY2(localBlock.contains(QStringLiteral("[会话已结束（")), qPrintable(localBlock));
    }
};

KELVO_TEST_MAIN(LiveModeTest)
#include "tst_livemode.moc"
