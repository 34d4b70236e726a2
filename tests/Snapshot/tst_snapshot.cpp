// The unattended mode, run as the real program: the three pictures, or the live report.
#include "KelvoProcess.h"
#include "KelvoTest.h"

#include <QImage>
#include <QRegularExpression>

namespace {
// The hosts file the user already had; the first test checks it is still byte for byte the same
// after the run.
const QByteArray userHosts = "[\n  {\"host\": \"keep.me\"}\n]\n";
} // namespace

class SnapshotTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // With KELVO_SNAPSHOT naming a folder that ends in a slash, the program is expected to write
    // main, editor and empty pictures there and exit with 0. The editor picture must be narrower
    // than the main one, and the empty picture must be exactly the main one's size.
    void screenshotModeWritesThreePicturesAndLeavesTheHostsFile() {
        kelvo::test::KelvoProcess kelvo;
        kelvo.writeFile("data/Kelvo/hosts.json", userHosts);
        const QString out = kelvo.home() + QStringLiteral("/out");
        QDir().mkpath(out);
        kelvo.environment().insert(QStringLiteral("KELVO_SNAPSHOT"), out + QLatin1Char('/'));
        QVERIFY(kelvo.start());
        QVERIFY(kelvo.process().waitForFinished(30000));
        QCOMPARE(kelvo.process().exitCode(), 0);

        const QImage main(out + QStringLiteral("/main.png"));
        const QImage editor(out + QStringLiteral("/editor.png"));
        const QImage empty(out + QStringLiteral("/empty.png"));
        QVERIFY(!main.isNull());
        QVERIFY(!editor.isNull());
        QVERIFY(!empty.isNull());
        QVERIFY(main.width() >= 1100 && main.height() >= 680);
        QCOMPARE(empty.size(), main.size());
        QVERIFY(editor.width() < main.width());
        QVERIFY(editor.height() >= 400);

        QFile hosts(kelvo.hostsFile());
        QVERIFY(hosts.open(QIODevice::ReadOnly));
        QCOMPARE(hosts.readAll(), userHosts);
        // The demo window's geometry must not replace the user's.
        QVERIFY(!QFile::exists(kelvo.home() + QStringLiteral("/config/Kelvo/Kelvo.conf")));
        // Nor does it claim to be the user's one Kelvo, which would turn away the real one.
        QVERIFY(QDir(kelvo.home() + QStringLiteral("/runtime"))
                    .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)
                    .isEmpty());
    }

    // The folder is given without a trailing slash and does not exist. The run must still exit
    // with 0 and must not create it.
    void missingFolderWritesNothingAndStillQuits() {
        kelvo::test::KelvoProcess kelvo;
        const QString out = kelvo.home() + QStringLiteral("/missing");
        kelvo.environment().insert(QStringLiteral("KELVO_SNAPSHOT"), out);
        QVERIFY(kelvo.start());
        QVERIFY(kelvo.process().waitForFinished(30000));
        QCOMPARE(kelvo.process().exitCode(), 0);
        QVERIFY(!QFileInfo::exists(out));
    }

    // KELVO_LIVE only has to be present; its value is empty. With it set, no pictures are written.
    // Instead live.txt holds the live session's block first, followed by the local shell's block
    // at a later offset.
    void liveModeReportsTheSshAttemptAndTheLocalShell() {
        kelvo::test::KelvoProcess kelvo;
        const QString out = kelvo.home() + QStringLiteral("/out");
        QDir().mkpath(out);
        kelvo.environment().insert(QStringLiteral("KELVO_SNAPSHOT"), out);
        kelvo.environment().insert(QStringLiteral("KELVO_LIVE"), QString());
        QVERIFY(kelvo.start());
        QVERIFY(kelvo.process().waitForFinished(30000));
        QCOMPARE(kelvo.process().exitCode(), 0);
        QVERIFY(!QFile::exists(out + QStringLiteral("/main.png")));

        QFile file(out + QStringLiteral("/live.txt"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString report = QString::fromUtf8(file.readAll());
        const qsizetype localAt = report.indexOf(QStringLiteral("=== 本地 running="));
        QVERIFY2(report.startsWith(QStringLiteral("=== live running=")), qPrintable(report));
        QVERIFY2(localAt > 0, qPrintable(report));
        // The report is cut at the local block's header: everything before it belongs to the live
        // session. That part must show the ssh command that was tried and the disconnect line
        // carrying exit code 255.
        const QString liveBlock = report.left(localAt);
        const QString localBlock = report.mid(localAt);

        QVERIFY2(liveBlock.contains(
                     QStringLiteral("→ ssh -o BatchMode=yes -o ConnectTimeout=3 nobody@127.0.0.1")),
                 qPrintable(liveBlock));
        QVERIFY2(liveBlock.contains(QStringLiteral("[连接已断开（退出码 255）")),
                 qPrintable(liveBlock));

        QVERIFY2(localBlock.startsWith(QStringLiteral("=== 本地 running=true\n")),
                 qPrintable(localBlock));
        // The local shell is expected to print the probe line naming the terminal type and Kelvo,
        // then a number on the next line. The capture requires that number to be above 20.
        const QRegularExpression probe(
            QStringLiteral("\nKELVO_OK xterm-256color Kelvo\\s*\n(\\d+)"));
        const QRegularExpressionMatch match = probe.match(localBlock);
        QVERIFY2(match.hasMatch(), qPrintable(localBlock));
        QVERIFY(match.captured(1).toInt() > 20);
    }
};

KELVO_TEST_MAIN(SnapshotTest)
#include "tst_snapshot.moc"
