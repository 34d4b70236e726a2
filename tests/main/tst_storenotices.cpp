// The shell tells the user what the host list cannot show: a hosts file that did not load,
// and changes that were not saved. The shared store is made here on a file that is not JSON.
#include "KelvoTest.h"

#include "Models/HostStore.h"
#include "Models/SSHConfigParser.h"
#include "Snapshot/Snapshot.h"
#include "main/AppDelegate.h"
#include "main/MainWindow.h"

#include <QAbstractButton>
#include <QMessageBox>

namespace {

// JSON cut off before its closing brackets, so the store cannot parse it. The first test reads the
// file back and compares it with these exact bytes.
const QByteArray unreadable = "[{\"host\": \"lost?\"";

// The shared test entry point sets KELVO_DATA to a folder in the temporary home. These tests
// expect the store to keep hosts.json there.
QString dataFolder() {
    return qEnvironmentVariable("KELVO_DATA");
}

QString hostsFile() {
    return dataFolder() + QStringLiteral("/hosts.json");
}

// Only visible boxes count. A box that was clicked closed may stay a child of the window until it
// is deleted, and dismissAll waits for that.
QList<QMessageBox*> openNotices(QWidget* window) {
    QList<QMessageBox*> open;
    for (QMessageBox* box : window->findChildren<QMessageBox*>())
        if (box->isVisible())
            open << box;
    return open;
}

// Closes every open notice as the user would, and lets the closed ones go.
void dismissAll(QWidget* window) {
    for (QMessageBox* box : openNotices(window))
        box->buttons().constFirst()->click();
    // QTRY_VERIFY keeps processing events until no message box child is left at all, visible or
    // not. The next openNotices therefore starts from zero.
    QTRY_VERIFY(window->findChildren<QMessageBox*>().isEmpty());
}

// Only the host name is set. Every other field keeps the HostEntry default.
HostEntry host(const QString& name) {
    HostEntry entry;
    entry.host = name;
    return entry;
}

// A regular file where the data folder was: nothing can be written there, even by root.
void blockTheDataFolder() {
    // Renaming keeps the folder, and the broken hosts.json in it, under the .away name so it can
    // be put back.
    QVERIFY(QDir().rename(dataFolder(), dataFolder() + QStringLiteral(".away")));
    // An empty file under the folder's name makes every path below it unusable, because it is not
    // a directory.
    QFile blocker(dataFolder());
    QVERIFY(blocker.open(QIODevice::WriteOnly));
}

// Call this only after blockTheDataFolder. The blocker file has to go before the folder can take
// its name back.
void unblockTheDataFolder() {
    QVERIFY(QFile::remove(dataFolder()));
    QVERIFY(QDir().rename(dataFolder() + QStringLiteral(".away"), dataFolder()));
}

} // namespace

// QtTest runs private slots in the order they are declared, and they all share one AppDelegate.
// Each test therefore starts from the store and files the previous one left.
class StoreNoticesTest : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<AppDelegate> app;

private Q_SLOTS:
    // The broken hosts file must exist before the AppDelegate is created, so that its first load
    // fails. Waiting for the window to be exposed gives the notice its chance to appear before the
    // first test looks.
    void initTestCase() {
        QDir().mkpath(dataFolder());
        QFile file(hostsFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(unreadable);
        file.close();
        app = std::make_unique<AppDelegate>();
        app->applicationDidFinishLaunching();
        QVERIFY(QTest::qWaitForWindowExposed(app->window()));
    }

    void unreadableFileIsToldOnceTheWindowShows() {
        const QList<QMessageBox*> notices = openNotices(app->window());
        QCOMPARE(notices.size(), 1);
        QMessageBox* notice = notices.constFirst();
        QCOMPARE(notice->windowTitle(), QStringLiteral("澜栖"));
        QVERIFY(notice->windowModality() == Qt::WindowModal);
        QVERIFY2(notice->informativeText().contains(hostsFile()),
                 qPrintable(notice->informativeText()));
        QVERIFY2(notice->informativeText().contains(QStringLiteral("hosts.json.broken-")),
                 qPrintable(notice->informativeText()));
        dismissAll(app->window());

        // Telling changed nothing: the list is empty and the file is as it was.
        QVERIFY(app->store().hosts().isEmpty());
        QFile file(hostsFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), unreadable);
    }

    // A run of failures begins at the first failed save and ends at the next successful one. Only
    // the first failure of each run shows a notice.
    void failedSavesAreToldOncePerRunOfFailures() {
        blockTheDataFolder();
        app->store().upsert(host(QStringLiteral("a")));
        QList<QMessageBox*> notices = openNotices(app->window());
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices.constFirst()->windowTitle(), QStringLiteral("澜栖"));
        QVERIFY(notices.constFirst()->text().contains(QStringLiteral("没有保存")));
        QVERIFY2(notices.constFirst()->informativeText().contains(hostsFile()),
                 qPrintable(notices.constFirst()->informativeText()));
        dismissAll(app->window());

        // The folder is still blocked, so this failure belongs to the same run and adds no notice.
        app->store().upsert(host(QStringLiteral("b")));
        QVERIFY(openNotices(app->window()).isEmpty());

        unblockTheDataFolder();
        app->store().upsert(host(QStringLiteral("c")));
        QVERIFY(openNotices(app->window()).isEmpty());
        // A fresh HostStore reads what is now on disk. Three hosts means the one successful save
        // also wrote a and b, which were kept in memory while the saves failed, and that it
        // replaced the broken content.
        QCOMPARE(HostStore().hosts().size(), 3);

        // The success above ended the earlier run, so this failure starts a new run and shows a
        // notice again.
        blockTheDataFolder();
        app->store().upsert(host(QStringLiteral("d")));
        QCOMPARE(openNotices(app->window()).size(), 1);
        dismissAll(app->window());
        // The folder is unblocked so that later tests can write.
        unblockTheDataFolder();
    }

    void configLeftIncompleteIsToldAtEachReading() {
        const QString config = kelvo::test::homePath() + QStringLiteral("/.ssh/config");
        QDir().mkpath(QFileInfo(config).absolutePath());
        QFile file(config);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The second line is longer than SSHConfigParser::maxLineBytes, so the reading stops after
        // Host a.
        file.write("Host a\nHost " + QByteArray(SSHConfigParser::maxLineBytes, 'x') + "\n");
        file.close();
        app->store().reloadConfig();
        QList<QMessageBox*> notices = openNotices(app->window());
        QCOMPARE(notices.size(), 1);
        QVERIFY(notices.constFirst()->text().contains(QStringLiteral("没有列出")));
        dismissAll(app->window());

        // With the file gone, the next reading is complete, and no notice may appear.
        QVERIFY(file.remove());
        app->store().reloadConfig();
        QVERIFY(openNotices(app->window()).isEmpty());
    }

    // Last: the unattended mode takes over the shared store (read-only, demo data).
    void unattendedModeTellsNothing() {
        // The earlier successful save did not clear the failed load. This checks that the
        // unattended mode stays silent in exactly the state where the shell showed a notice.
        QVERIFY(app->store().loadFailed());
        AppDelegate unattended;
        // The path names a folder the test never creates.
        Snapshot::run(unattended, kelvo::test::homePath() + "/missing");
        QVERIFY(unattended.window()->isVisible());
        // No message box of any kind may exist, not even a hidden one.
        QVERIFY(unattended.window()->findChildren<QMessageBox*>().isEmpty());
    }
};

KELVO_TEST_MAIN(StoreNoticesTest)
#include "tst_storenotices.moc"
