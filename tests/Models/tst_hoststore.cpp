/*
 * Tests HostStore on real files in a temporary folder named by KELVO_DATA: where the hosts file
 * lives, how it loads and saves, and the signals that report changes and failures. init gives each
 * test a fresh folder, and cleanup restores the working directory and removes any ssh config a
 * test wrote. A file that fails to load is moved aside as hosts.json.broken-<timestamp> at the
 * first save and is never overwritten. BrokenSave makes saves fail in one of five real ways and
 * then undoes it, so saveFailed can be counted across a run of failures. Further tests cover file
 * modes, read-only mode, upsert order, duplicate ids, groups and ssh config aliases.
 */
#include "KelvoTest.h"

#include "Models/HostStore.h"
#include "Models/HostsFile.h"
#include "Models/SSHConfigParser.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QThread>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QUuid idA = QUuid::fromString(QStringLiteral("0B4B27A3-5D3C-4A8A-9F0E-1A2B3C4D5E6F"));

// Returns empty bytes when the path cannot be opened, so a missing file and an empty one read
// alike.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates any missing parent folders first. A failed open records a test failure and returns from
// this helper early.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The host is set to the name as well, so every record has a host and names() can read the records
// back in order.
HostEntry named(const QString& name, const QString& group = {}) {
    HostEntry e;
    e.name = name;
    e.host = name;
    e.group = group;
    return e;
}

QStringList names(const QList<HostEntry>& hosts) {
    QStringList list;
    for (const HostEntry& e : hosts)
        list << e.name;
    return list;
}

// Hidden and System are included so that a kept copy is found whatever kind of entry it is, a
// folder included.
QStringList brokenCopies(const QString& folder) {
    return QDir(folder).entryList({"hosts.json.broken-*"},
                                  QDir::AllEntries | QDir::Hidden | QDir::System);
}

// The permission bits of a file or folder.
unsigned modeOf(const QString& path) {
    struct stat status {};
    // 07777 on failure is a mode no test expects, so a missing path fails the comparison.
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return 07777;
    return status.st_mode & 07777;
}

QStringList entries(const QString& folder) {
    // Lists every entry except . and .., hidden ones included, to show that nothing else was left
    // in the folder.
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

// Root writes through any permission bits: those failures can only be made for other users.
bool permissionsBind() {
    return ::geteuid() != 0;
}

// One real way for the hosts file's save to fail, made and undone on real files.
enum class Breakage {
    FolderIsAFile,   // a regular file where the data folder should be
    DanglingSymlink, // hosts.json links into a folder that does not exist
    ReadOnlyFolder,
    ReadOnlyFile,
    DiskFull, // the process may write no more than a few bytes to any file
};

// Applies one Breakage to the data folder and undoes it again; apply and undo may alternate, and
// the destructor undoes a breakage that is still applied.
class BrokenSave {
public:
    BrokenSave(Breakage breakage, const QString& folder)
        : breakage_(breakage)
        , folder_(folder)
        , file_(folder + "/hosts.json")
        , target_(QFileInfo(folder).absolutePath() + "/missing/hosts.json") {}
    ~BrokenSave() {
        if (applied_)
            undo();
    }

    void apply() {
        // Set first, so that if a QVERIFY below returns early, the destructor still undoes what
        // was done.
        applied_ = true;
        switch (breakage_) {
        case Breakage::FolderIsAFile:
            QVERIFY(QDir(folder_).removeRecursively());
            // A regular file now stands at the folder's path, so nothing can be created inside it.
            writeFile(folder_, "in the way");
            break;
        case Breakage::DanglingSymlink:
            // Removes the target's folder so the link points at nothing.
            QVERIFY(QDir(QFileInfo(target_).absolutePath()).removeRecursively());
            // QFile::link does not replace an existing file, so the old hosts.json has to go
            // first.
            QFile::remove(file_);
            QVERIFY(QFile::link(target_, file_));
            break;
        case Breakage::ReadOnlyFolder:
            // Without write permission on the folder, no file can be created or renamed in it.
            QVERIFY(QFile::setPermissions(folder_, QFile::ReadOwner | QFile::ExeOwner));
            break;
        case Breakage::ReadOnlyFile:
            // Only the file loses write permission; the folder stays writable.
            QVERIFY(QFile::setPermissions(file_, QFile::ReadOwner));
            break;
        case Breakage::DiskFull:
            // Keeps the old limit so that undo can restore it exactly.
            QCOMPARE(::getrlimit(RLIMIT_FSIZE, &limit_), 0);
            // Writing past the limit raises SIGXFSZ, which ends the process by default; ignoring
            // it turns the overrun into a write error instead.
            sigxfsz_ = std::signal(SIGXFSZ, SIG_IGN);
            rlimit small = limit_;
            // 16 bytes is too few for the encoded records here, so a save fails partway through.
            small.rlim_cur = 16;
            QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
            break;
        }
    }

    void undo() {
        // Cleared first for the same reason as in apply.
        applied_ = false;
        switch (breakage_) {
        case Breakage::FolderIsAFile:
            // Removes the blocking file. The folder is not recreated here, so the next save has to
            // make it.
            QVERIFY(QFile::remove(folder_));
            break;
        case Breakage::DanglingSymlink:
            // Recreates the target's folder so the link resolves again.
            QVERIFY(QDir().mkpath(QFileInfo(target_).absolutePath()));
            break;
        case Breakage::ReadOnlyFolder:
            QVERIFY(QFile::setPermissions(folder_,
                                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
            break;
        case Breakage::ReadOnlyFile:
            QVERIFY(QFile::setPermissions(file_, QFile::ReadOwner | QFile::WriteOwner));
            break;
        case Breakage::DiskFull:
            QCOMPARE(::setrlimit(RLIMIT_FSIZE, &limit_), 0);
            std::signal(SIGXFSZ, sigxfsz_);
            break;
        }
    }

    // What the failed saves must leave alone: the old file, or whatever stands in its place.
    QByteArray untouched() const {
        switch (breakage_) {
        case Breakage::FolderIsAFile:
            return readAll(folder_);
        case Breakage::DanglingSymlink:
            // For the link, the target path is compared rather than any content, since no file
            // stands behind it.
            return QFileInfo(file_).symLinkTarget().toUtf8();
        default:
            return readAll(file_);
        }
    }

private:
    Breakage breakage_;
    QString folder_;
    QString file_;
    QString target_;
    // Filled by apply for DiskFull only.
    rlimit limit_{};
    void (*sigxfsz_)(int) = SIG_DFL;
    bool applied_ = false;
};

} // namespace

// Lets Breakage be used as a QTest data column.
Q_DECLARE_METATYPE(Breakage)

class TestHostStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void locationFromKelvoData();
    void locationEmptyKelvoData();
    void locationRelativeKelvoData();
    void locationWithoutKelvoData();

    void loadsLenientFile();
    void rejectedFiles_data();
    void rejectedFiles();
    void rejectedFileIsKeptAtFirstSave_data();
    void rejectedFileIsKeptAtFirstSave();
    void unopenableFileIsKept();
    void unopenableFileFailsTheLoad();
    void onlyARegularFileIsRead_data();
    void onlyARegularFileIsRead();
    void newFilesAreTheUsersAlone();
    void modesTheUserChoseAreKept();
    void brokenCopyNeverOverwritten();
    void missingFileKeepsNothing();

    void outOfRangeNumbersLoad();
    void byteOrderMarkInANameSurvivesRestart();

    void savesExactFormat();
    void roundTrip();
    void lowerCaseIdWrittenUpperCase();
    void saveCreatesFolder();
    void failedSaveIsToldOncePerRunOfFailures_data();
    void failedSaveIsToldOncePerRunOfFailures();
    void unreadableFileThatCannotBeMovedAsideIsAFailedSave();
    void loadFailedOnlyForAFileThatDidNotLoad_data();
    void loadFailedOnlyForAFileThatDidNotLoad();
    void readOnlyWritesNothing();

    void upsertKeepsPositionOrAppends();
    void duplicateIds();
    void groupsInFirstAppearanceOrder();
    void changedOncePerWrite();
    void reloadConfigReplacesAliases();
    void configLeftIncompleteIsTold();
    void sharedIsOneStore();

private:
    // Recreated by init for each test, so every test starts with no hosts file.
    std::unique_ptr<QTemporaryDir> data_;
    QString folder_;
    QString file_;
    QString savedCurrent_;
};

void TestHostStore::init() {
    data_ = std::make_unique<QTemporaryDir>();
    folder_ = data_->path() + "/kelvo";
    file_ = folder_ + "/hosts.json";
    // Every store built after this uses folder_ as its data folder.
    qputenv("KELVO_DATA", QFile::encodeName(folder_));
    // Saved so cleanup can undo tests that change the working directory.
    savedCurrent_ = QDir::currentPath();
}

void TestHostStore::cleanup() {
    QDir::setCurrent(savedCurrent_);
    // Removes any ssh config a test wrote, so its aliases cannot reach later tests.
    QFile::remove(kelvo::test::homePath() + "/.ssh/config");
    data_.reset();
}

void TestHostStore::locationFromKelvoData() {
    QCOMPARE(HostStore().fileURL(), file_);
}

void TestHostStore::locationEmptyKelvoData() {
    QVERIFY(QDir::setCurrent(data_->path()));
    // An empty KELVO_DATA means the working directory, not the default location.
    qputenv("KELVO_DATA", "");
    HostStore store;
    QCOMPARE(QFileInfo(store.fileURL()).absolutePath(), QDir::currentPath());
    QCOMPARE(QFileInfo(store.fileURL()).fileName(), QString("hosts.json"));
    store.upsert(named("a"));
    // The file lands directly in the working directory, with no folder added.
    QVERIFY(QFileInfo::exists(data_->path() + "/hosts.json"));
}

void TestHostStore::locationRelativeKelvoData() {
    QVERIFY(QDir::setCurrent(data_->path()));
    // A ~ inside a relative path is taken literally, not as a home directory.
    qputenv("KELVO_DATA", "rel/~x");
    HostStore store;
    QCOMPARE(store.fileURL(), QDir::currentPath() + "/rel/~x/hosts.json");
    // Fixed at construction: a later change of the working directory does not move it.
    QDir::setCurrent(savedCurrent_);
    store.upsert(named("a"));
    QVERIFY(QFileInfo::exists(data_->path() + "/rel/~x/hosts.json"));
}

void TestHostStore::locationWithoutKelvoData() {
    qunsetenv("KELVO_DATA");
    QCOMPARE(HostStore().fileURL(),
             QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                 "/Kelvo/hosts.json");
    // The default location must lie under the home set up for the tests.
    QVERIFY(HostStore().fileURL().startsWith(kelvo::test::homePath()));
}

void TestHostStore::loadsLenientFile() {
    writeFile(file_, readAll(KELVO_FIXTURES "/models/hosts-lenient.json"));
    HostStore store;
    const QList<HostEntry>& hosts = store.hosts();
    QCOMPARE(hosts.size(), 4);

    HostEntry full;
    full.id = idA;
    full.name = "数据库";
    full.group = "生产";
    full.host = "db1";
    full.port = 2222;
    full.user = "root";
    full.identityFile = "~/.ssh/id_ed25519";
    full.jumpHost = "bastion";
    full.startupCommand = "uptime";
    full.extraArgs = "-A";
    full.note = "主库";
    // The first record has every member set.
    QCOMPARE(hosts[0], full);

    HostEntry empty;
    // The second record carries only a generated id, so it is compared with a default record given
    // that id.
    empty.id = hosts[1].id;
    QVERIFY(!empty.id.isNull() && empty.id != idA);
    QCOMPARE(hosts[1], empty);

    QCOMPARE(hosts[2].host, QString());
    QCOMPARE(hosts[2].name, QString());
    QCOMPARE(hosts[2].port, 22);
    QCOMPARE(hosts[2].user, QString("admin"));

    // The fourth record repeats idA and keeps it at load, and its port -1 loads as written.
    QCOMPARE(hosts[3].id, idA);
    QCOMPARE(hosts[3].port, -1);
    // A lenient file that loads is never moved aside.
    QVERIFY(brokenCopies(folder_).isEmpty());
}

void TestHostStore::rejectedFiles_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("not json") << QByteArray("[{\"host\": \"a\"}");
    QTest::newRow("object at top") << QByteArray(R"({"host":"a"})");
    QTest::newRow("array with a number") << QByteArray(R"([{"host":"a"}, 1])");
    QTest::newRow("array with null") << QByteArray(R"([{"host":"a"}, null])");
    QTest::newRow("array with a string") << QByteArray(R"(["a"])");
    QTest::newRow("array with an array") << QByteArray(R"([[]])");
    QTest::newRow("trailing garbage") << QByteArray(R"([{"host":"a"}] x)");
    QTest::newRow("raw control character") << QByteArray("[{\"host\": \"a\tb\"}]");
    QTest::newRow("invalid escape") << QByteArray(R"([{"host": "\x41"}])");
    QTest::newRow("fraction without a whole part") << QByteArray(R"([{"port": .5}])");
}

void TestHostStore::rejectedFiles() {
    QFETCH(QByteArray, content);
    writeFile(file_, content);
    // Each rejected file gives an empty list, even when it starts with a good record.
    QVERIFY(HostStore().hosts().isEmpty());
}

void TestHostStore::rejectedFileIsKeptAtFirstSave_data() {
    // Every file that fails to load must also be kept aside, so the rows are shared.
    rejectedFiles_data();
}

void TestHostStore::rejectedFileIsKeptAtFirstSave() {
    QFETCH(QByteArray, content);
    writeFile(file_, content);
    HostStore store;
    // The first save moves the rejected file aside before writing the new one.
    store.upsert(named("new"));

    const QStringList copies = brokenCopies(folder_);
    QCOMPARE(copies.size(), 1);
    QVERIFY(
        QRegularExpression("^hosts\\.json\\.broken-\\d{8}-\\d{6}$").match(copies[0]).hasMatch());
    QCOMPARE(readAll(folder_ + "/" + copies[0]), content);
    QCOMPARE(names(HostStore().hosts()), QStringList{"new"});

    // Only the file that failed to load is kept; later saves just replace the new file.
    store.upsert(named("newer"));
    QCOMPARE(brokenCopies(folder_), copies);
    QCOMPARE(names(HostStore().hosts()), (QStringList{"new", "newer"}));
}

void TestHostStore::unopenableFileIsKept() {
    // A folder in the file's place cannot be opened; it stands in for an unreadable file.
    QVERIFY(QDir().mkpath(file_ + "/inside"));
    HostStore store;
    QVERIFY(store.hosts().isEmpty());
    store.upsert(named("a"));
    const QStringList copies = brokenCopies(folder_);
    QCOMPARE(copies.size(), 1);
    // The folder is moved aside whole, contents included.
    QVERIFY(QFileInfo(folder_ + "/" + copies[0] + "/inside").isDir());
    QCOMPARE(names(HostStore().hosts()), QStringList{"a"});
}

void TestHostStore::brokenCopyNeverOverwritten() {
    // Within one second the timestamped names collide; each kept file must survive.
    for (const char* content : {"first", "second", "third"}) {
        writeFile(file_, content);
        HostStore store;
        // An explicit save with no change is enough to move the rejected file aside.
        store.save();
    }

    QStringList kept;
    for (const QString& name : brokenCopies(folder_))
        kept << QString::fromUtf8(readAll(folder_ + "/" + name));
    kept.sort();
    // Compared by content after sorting, since the copies' names are not pinned.
    QCOMPARE(kept, (QStringList{"first", "second", "third"}));
}

void TestHostStore::missingFileKeepsNothing() {
    HostStore store;
    QVERIFY(store.hosts().isEmpty());
    store.save();
    QVERIFY(brokenCopies(folder_).isEmpty());
    // A missing file is not a failed load, so nothing is kept, and saving writes an empty list.
    QCOMPARE(readAll(file_), QByteArray("[\n]\n"));
}

void TestHostStore::outOfRangeNumbersLoad() {
    // Out-of-range numbers are valid JSON: the file loads, the out-of-range ports fall back to 22,
    // and no copy is kept.
    writeFile(file_, R"([{"host": "a", "junk": 1e400, "port": -9223372036854775809},
                         {"host": "b", "port": 2e-324}])");
    HostStore store;
    QCOMPARE(store.hosts().size(), 2);
    QCOMPARE(store.hosts()[0].host, QString("a"));
    QCOMPARE(store.hosts()[0].port, 22);
    QCOMPARE(store.hosts()[1].port, 22);
    store.save();
    QVERIFY(brokenCopies(folder_).isEmpty());
}

void TestHostStore::byteOrderMarkInANameSurvivesRestart() {
    const QString name = QStringLiteral("\ufeff数据库");
    {
        HostStore store;
        HostEntry entry = named(name);
        entry.note = QStringLiteral("\ufeff");
        // upsert saves, and the store is destroyed at the end of the block, before the next store
        // reads the file.
        store.upsert(entry);
    }
    const QList<HostEntry> hosts = HostStore().hosts();
    QCOMPARE(hosts.size(), 1);
    QCOMPARE(hosts[0].name, name);
    QCOMPARE(hosts[0].note, QStringLiteral("\ufeff"));
}

void TestHostStore::savesExactFormat() {
    HostStore store;
    HostEntry a;
    a.id = idA;
    a.name = "数据库 \"主\"";
    a.group = "生产";
    a.host = "db1";
    a.port = std::numeric_limits<qint64>::max();
    a.user = "root";
    a.identityFile = "~/.ssh/id";
    a.extraArgs = "-o 'ProxyJump=a b'";
    a.note = "line1\nline2";
    HostEntry b;
    b.id = QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-000000000001"));
    // Record b has every member but its id at the default, so the fixture also pins how empty
    // members and port 22 are written.
    store.setHosts({a, b});
    store.save();
    QCOMPARE(readAll(file_), readAll(KELVO_FIXTURES "/models/hosts-saved.json"));
    // The save leaves no temporary or backup file beside hosts.json.
    QCOMPARE(QDir(folder_).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{"hosts.json"});
}

void TestHostStore::roundTrip() {
    QList<HostEntry> hosts;
    {
        HostStore store;
        for (int i = 0; i < 5; ++i) {
            // Odd numbers go to the group odd and even ones to the empty group; ports run -2000,
            // -1000, 0, 1000, 2000.
            HostEntry e = named(QString::number(i), i % 2 ? "odd" : "");
            e.port = i * 1000 - 2000;
            e.startupCommand = "echo '" + QString::number(i) + "'";
            // A tab and a U+0001 control in the note must be escaped when written and restored
            // when read.
            e.note = "备注\t\u0001";
            store.upsert(e);
        }
        hosts = store.hosts();
    }
    // A new store reads back exactly the same records, with ids and order kept.
    QCOMPARE(HostStore().hosts(), hosts);
}

void TestHostStore::lowerCaseIdWrittenUpperCase() {
    writeFile(file_, R"([{"id":"0b4b27a3-5d3c-4a8a-9f0e-1a2b3c4d5e6f"}])");
    HostStore store;
    QCOMPARE(store.hosts().value(0).id, idA);
    store.save();
    const QByteArray saved = readAll(file_);
    // Ids are written in upper case, whatever case they were read in.
    QVERIFY(saved.contains("\"id\": \"0B4B27A3-5D3C-4A8A-9F0E-1A2B3C4D5E6F\""));
    QVERIFY(brokenCopies(folder_).isEmpty());
}

void TestHostStore::saveCreatesFolder() {
    const QString deep = data_->path() + "/not/yet/there";
    qputenv("KELVO_DATA", QFile::encodeName(deep));
    HostStore store;
    // Building a store creates no folder; only the save does.
    QVERIFY(!QFileInfo::exists(deep));
    store.upsert(named("a"));
    QCOMPARE(names(HostStore().hosts()), QStringList{"a"});
}

void TestHostStore::failedSaveIsToldOncePerRunOfFailures_data() {
    QTest::addColumn<Breakage>("breakage");
    // possible is false where running as root would keep the breakage from having any effect.
    QTest::addColumn<bool>("possible");
    QTest::newRow("data folder is a file") << Breakage::FolderIsAFile << true;
    QTest::newRow("dangling symlink") << Breakage::DanglingSymlink << true;
    QTest::newRow("disk full") << Breakage::DiskFull << true;
    QTest::newRow("read-only folder") << Breakage::ReadOnlyFolder << permissionsBind();
    QTest::newRow("read-only file") << Breakage::ReadOnlyFile << permissionsBind();
}

void TestHostStore::failedSaveIsToldOncePerRunOfFailures() {
    QFETCH(Breakage, breakage);
    QFETCH(bool, possible);
    if (!possible)
        QSKIP("running as root, which writes regardless of permissions");
    {
        // Writes a good file with one record first, so the breakage has an old file to leave
        // alone.
        HostStore before;
        before.upsert(named("old"));
    }
    BrokenSave broken(breakage, folder_);
    broken.apply();
    // Taken after apply, so it holds what the failed saves must leave as they found it.
    const QByteArray untouched = broken.untouched();

    HostStore store;
    const QStringList expected = names(store.hosts()) + QStringList{"a", "b"};
    QSignalSpy failed(&store, &HostStore::saveFailed);
    store.upsert(named("a"));
    store.upsert(named("b"));
    // Two failed saves in a row signal only once.
    QCOMPARE(failed.count(), 1);
    // The signal's first argument is a message, and it must not be empty.
    QVERIFY(!failed.at(0).at(0).toString().isEmpty());
    QCOMPARE(broken.untouched(), untouched);
    // The store keeps the changes in memory even though they could not be written.
    QCOMPARE(names(store.hosts()), expected);

    // The next save that can write takes every change with it, and says nothing.
    broken.undo();
    // Removing an id that is not there still saves, and that save writes every pending change.
    store.remove(QUuid::createUuid());
    QCOMPARE(failed.count(), 1);
    QCOMPARE(names(HostStore().hosts()), expected);
    // After the recovery, no temporary or broken copy is left in the folder.
    QCOMPARE(entries(folder_), QStringList{"hosts.json"});

    // A new run of failures is told again.
    broken.apply();
    store.upsert(named("c"));
    // A failure after a good save starts a new run and signals again.
    QCOMPARE(failed.count(), 2);
}

void TestHostStore::unreadableFileThatCannotBeMovedAsideIsAFailedSave() {
    if (!permissionsBind())
        QSKIP("running as root, which renames regardless of permissions");
    // A file that failed to load has to be moved aside before a save, and with the folder
    // read-only that move fails.
    writeFile(file_, "not json");
    HostStore store;
    BrokenSave broken(Breakage::ReadOnlyFolder, folder_);
    broken.apply();
    QSignalSpy failed(&store, &HostStore::saveFailed);
    store.upsert(named("a"));
    QCOMPARE(failed.count(), 1);
    // The failed move leaves the rejected file where it was, unchanged.
    QCOMPARE(readAll(file_), QByteArray("not json"));
    broken.undo();

    // Once the folder is writable, the move aside and the save both happen without a new signal.
    store.save();
    QCOMPARE(failed.count(), 1);
    QCOMPARE(brokenCopies(folder_).size(), 1);
    QCOMPARE(names(HostStore().hosts()), QStringList{"a"});
}

void TestHostStore::loadFailedOnlyForAFileThatDidNotLoad_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("present");
    QTest::addColumn<bool>("failed");
    // With present false no file is written at all; the empty file row writes zero bytes.
    QTest::newRow("missing") << QByteArray() << false << false;
    QTest::newRow("empty array") << QByteArray("[]") << true << false;
    QTest::newRow("hosts") << QByteArray(R"([{"host":"a"}])") << true << false;
    QTest::newRow("empty file") << QByteArray() << true << true;
    QTest::newRow("not json") << QByteArray("[{") << true << true;
    QTest::newRow("object at top") << QByteArray("{}") << true << true;
}

void TestHostStore::loadFailedOnlyForAFileThatDidNotLoad() {
    QFETCH(QByteArray, content);
    QFETCH(bool, present);
    QFETCH(bool, failed);
    if (present)
        writeFile(file_, content);
    HostStore store;
    QCOMPARE(store.loadFailed(), failed);
    // Still true once the first save has kept the file aside: it tells what the load found.
    store.upsert(named("a"));
    // loadFailed reports the load, so a save does not clear it; a fresh store after the save finds
    // a good file.
    QCOMPARE(store.loadFailed(), failed);
    QCOMPARE(HostStore().loadFailed(), false);
}

void TestHostStore::unopenableFileFailsTheLoad() {
    // A folder at the file's path cannot be read as a file, and counts as a failed load.
    QVERIFY(QDir().mkpath(file_));
    QVERIFY(HostStore().loadFailed());
}

void TestHostStore::onlyARegularFileIsRead_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("a pipe without a writer") << "fifo";
    QTest::newRow("a link to an endless device") << "/dev/zero";
    QTest::newRow("a link to a device that is always empty") << "/dev/null";
    // The sparse file holds valid JSON but is one byte over HostsFile::maxFileSize, so its size
    // alone must reject it.
    QTest::newRow("a sparse file beyond the size bound") << "sparse";
}

// None of these may stall start-up; each is a file that did not load, and is kept aside.
void TestHostStore::onlyARegularFileIsRead() {
    QFETCH(QString, kind);
    QVERIFY(QDir().mkpath(folder_));
    const QByteArray path = QFile::encodeName(file_);
    if (kind == "fifo") {
        QCOMPARE(::mkfifo(path.constData(), 0600), 0);
    } else if (kind == "sparse") {
        QFile file(file_);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write("[]"));
        // The two bytes written are valid JSON; growing the file past maxFileSize makes it too big
        // without writing the rest.
        QVERIFY(file.resize(HostsFile::maxFileSize + 1));
    } else {
        // A symlink to the device, so only following it shows that it is not a regular file.
        QVERIFY(QFile::link(kind, file_));
    }

    std::unique_ptr<HostStore> store;
    // Builds the store on another thread so that a load stuck on the pipe cannot hang the test
    // thread.
    std::unique_ptr<QThread> loading(
        QThread::create([&] { store = std::make_unique<HostStore>(); }));
    loading->start();
    // Allows eight seconds before the load counts as stalled.
    const bool finished = loading->wait(QDeadlineTimer(8000));
    if (!finished && kind == "fifo") {
        // Lets a reader stuck in open() or read() go, so the test can fail rather than hang.
        const int writer = ::open(path.constData(), O_WRONLY | O_NONBLOCK);
        ::close(writer);
        // Waits again without a limit, now that open or read can return.
        loading->wait();
    }
    QVERIFY2(finished, "the store is still loading");
    // Each of these counts as a failed load with no hosts.
    QVERIFY(store->loadFailed());
    QVERIFY(store->hosts().isEmpty());
    store->upsert(named("a"));
    // The first save keeps the odd entry aside, as for any file that failed to load.
    QCOMPARE(brokenCopies(folder_).size(), 1);
    QCOMPARE(names(HostStore().hosts()), QStringList{"a"});
}

void TestHostStore::newFilesAreTheUsersAlone() {
    // With a umask of 022, default modes would be 0755 and 0644; the test expects 0700 and 0600,
    // so the store must set modes stricter than the mask.
    const mode_t savedMask = ::umask(022);
    const QString parent = data_->path() + "/new";
    qputenv("KELVO_DATA", QFile::encodeName(parent + "/kelvo"));
    HostStore store;
    store.upsert(named("a"));
    ::umask(savedMask);
    const auto mode = [](const QString& path) {
        struct stat status {};
        return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777
                                                                         : 07777u;
    };
    // Every folder the store creates is owner-only, not just the last one.
    QCOMPARE(mode(parent), 0700u);
    QCOMPARE(mode(parent + "/kelvo"), 0700u);
    QCOMPARE(mode(parent + "/kelvo/hosts.json"), 0600u);
}

void TestHostStore::modesTheUserChoseAreKept() {
    const mode_t savedMask = ::umask(022);
    writeFile(file_, "[]");
    // Group-readable modes the user chose must still be in place after two saves.
    QVERIFY(::chmod(QFile::encodeName(folder_).constData(), 0750) == 0);
    QVERIFY(::chmod(QFile::encodeName(file_).constData(), 0640) == 0);
    HostStore store;
    store.upsert(named("a"));
    store.upsert(named("b"));
    ::umask(savedMask);
    QCOMPARE(modeOf(folder_), 0750u);
    QCOMPARE(modeOf(file_), 0640u);
    QCOMPARE(names(HostStore().hosts()), (QStringList{"a", "b"}));
}

void TestHostStore::readOnlyWritesNothing() {
    HostStore store;
    // In read-only mode, edits change the list in memory and emit changed, but nothing reaches the
    // disk.
    store.setReadOnly(true);
    QSignalSpy changed(&store, &HostStore::changed);
    store.upsert(named("a"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(names(store.hosts()), QStringList{"a"});
    store.remove(store.hosts()[0].id);
    store.save();
    // Not even the folder is created.
    QVERIFY(!QFileInfo::exists(folder_));

    store.setReadOnly(false);
    store.upsert(named("b"));
    // After leaving read-only mode, the next save writes the whole current list; a was removed, so
    // only b is on disk.
    QCOMPARE(names(HostStore().hosts()), QStringList{"b"});
}

void TestHostStore::upsertKeepsPositionOrAppends() {
    HostStore store;
    HostEntry a = named("a"), b = named("b"), c = named("c");
    store.setHosts({a, b, c});
    b.name = "B";
    // Upserting a known id replaces the record in its place, while an unknown id is appended at
    // the end.
    store.upsert(b);
    QCOMPARE(names(store.hosts()), (QStringList{"a", "B", "c"}));
    store.upsert(named("d"));
    QCOMPARE(names(store.hosts()), (QStringList{"a", "B", "c", "d"}));
    QCOMPARE(store.host(b.id)->name, QString("B"));
    // host() gives an empty result for an id that is not in the list.
    QVERIFY(!store.host(QUuid::createUuid()));
    store.remove(a.id);
    // remove saves too, since a new store reads the list without a.
    QCOMPARE(names(HostStore().hosts()), (QStringList{"B", "c", "d"}));
}

void TestHostStore::duplicateIds() {
    writeFile(file_, readAll(KELVO_FIXTURES "/models/hosts-lenient.json"));
    HostStore store;
    // The fixture holds idA twice, first and fourth, and host() finds the first.
    QCOMPARE(store.host(idA)->host, QString("db1"));

    HostEntry replacement;
    replacement.id = idA;
    replacement.host = "replaced";
    // Upsert replaces only the first record with that id and leaves the fourth as it was.
    store.upsert(replacement);
    QCOMPARE(store.hosts()[0].host, QString("replaced"));
    QCOMPARE(store.hosts()[3].host, QString("duplicate-id"));

    // remove drops every record with the id, leaving two of the four.
    store.remove(idA);
    QCOMPARE(store.hosts().size(), 2);
    QVERIFY(!store.host(idA));
    QCOMPARE(HostStore().hosts().size(), 2);
}

void TestHostStore::groupsInFirstAppearanceOrder() {
    HostStore store;
    QVERIFY(store.groups().isEmpty());
    store.setHosts(
        {named("1", "b"), named("2", ""), named("3", "a"), named("4", "b"), named("5", " a")});
    // Groups are listed once each, in the order they first appear. The empty group counts, and "
    // a" stays apart from "a" because names are not trimmed.
    QCOMPARE(store.groups(), (QStringList{"b", "", "a", " a"}));
}

void TestHostStore::changedOncePerWrite() {
    HostStore store;
    // Read-only keeps these calls from writing, so only the signals are counted.
    store.setReadOnly(true);
    QSignalSpy changed(&store, &HostStore::changed);
    const HostEntry a = named("a");
    store.setHosts({a});
    store.setHosts({a});
    store.upsert(a);
    store.remove(QUuid::createUuid());
    store.setConfigHosts({});
    store.reloadConfig();
    store.save();
    // Seven calls are made, and exactly six changed signals are expected from them.
    QCOMPARE(changed.count(), 6);
}

void TestHostStore::reloadConfigReplacesAliases() {
    const QString config = kelvo::test::homePath() + "/.ssh/config";
    // One Host line with two aliases gives two config hosts that share the HostName.
    writeFile(config, "Host web db\n  HostName 10.0.0.1\n");
    HostStore store;
    QCOMPARE(store.configHosts().size(), 2);
    // Only the alias and the HostName are set; the other two fields stay empty.
    QCOMPARE(store.configHosts()[1], (ConfigHost{"db", "10.0.0.1", "", ""}));

    QSignalSpy changed(&store, &HostStore::changed);
    QVERIFY(QFile::remove(config));
    store.reloadConfig();
    QVERIFY(store.configHosts().isEmpty());
    // Reloading after the config is gone empties the aliases and emits changed once.
    QCOMPARE(changed.count(), 1);
}

// A line longer than the reader keeps may hold aliases: the store says it left them out.
void TestHostStore::configLeftIncompleteIsTold() {
    const QString config = kelvo::test::homePath() + "/.ssh/config";
    // The second Host line is longer than SSHConfigParser::maxLineBytes, since "Host " comes
    // before that many bytes, so only alias a is read.
    writeFile(config, "Host a\nHost " + QByteArray(SSHConfigParser::maxLineBytes, 'x') + "\n");
    HostStore store;
    QVERIFY(store.configIncomplete());
    QCOMPARE(store.configHosts(), (QList<ConfigHost>{{"a", "", "", ""}}));

    QSignalSpy incomplete(&store, &HostStore::configReadIncomplete);
    store.reloadConfig();
    // The constructor's own load came before the spy; this reload is still incomplete and signals.
    QCOMPARE(incomplete.count(), 1);
    writeFile(config, "Host a b\n");
    store.reloadConfig();
    // A complete read emits no configReadIncomplete and clears configIncomplete.
    QCOMPARE(incomplete.count(), 1);
    QVERIFY(!store.configIncomplete());
    QCOMPARE(store.configHosts().size(), 2);
}

void TestHostStore::sharedIsOneStore() {
    QCOMPARE(&HostStore::shared(), &HostStore::shared());
    // The shared store's file comes from KELVO_DATA as set in init, like any other store's.
    QCOMPARE(HostStore::shared().fileURL(), file_);
}

KELVO_TEST_MAIN(TestHostStore)
#include "tst_hoststore.moc"
