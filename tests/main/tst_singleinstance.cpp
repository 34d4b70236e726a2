// One Kelvo per hosts file, in one process: the later instance runs on a thread of its own,
// as it would in a second process, while the first answers from the event loop.
#include "KelvoTest.h"

#include "ScopedEnv.h"
#include "main/SingleInstance.h"

#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The variable is read on every call, so these paths follow a ScopedEnv change for as long as it
// lasts.
QString hostsFile() {
    return qEnvironmentVariable("KELVO_DATA") + QStringLiteral("/hosts.json");
}

// The socket's name is derived from the hosts file, so two hosts files get two sockets in the same
// runtime folder.
QString socketPath(const QString& hosts = hostsFile()) {
    return qEnvironmentVariable("XDG_RUNTIME_DIR") + QLatin1Char('/') +
           SingleInstance::socketName(hosts);
}

// The lock sits beside the hosts file, so it guards the data whatever runtime folder a start sees.
QString lockPath() {
    return hostsFile() + QStringLiteral(".lock");
}

// A connection to the socket that never says anything; -1 when it could not be made.
int connectSilently(const QString& path) {
    // A bare descriptor rather than a QLocalSocket, so the connection stays open until closed by
    // hand and can be polled without an event loop.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // qstrncpy always ends the copy with a zero byte, cutting a path too long for sun_path.
    qstrncpy(address.sun_path, QFile::encodeName(path).constData(), sizeof address.sun_path);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Whether the other end has closed the connection.
bool closedByPeer(int fd) {
    char byte;
    // A non-blocking recv: 0 means the peer closed, while a received byte or -1 with no data yet
    // both count as still open.
    return ::recv(fd, &byte, 1, MSG_DONTWAIT) == 0;
}

// A socket file whose listener has gone, as a crashed Kelvo leaves it.
bool leaveDeadSocket(const QString& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    qstrncpy(address.sun_path, name.constData(), sizeof address.sun_path);
    // Binding creates the socket file, and closing without listen or unlink leaves a file that
    // refuses connections.
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

// Starts a later Kelvo's claim on a thread; its outcome is read once the thread has ended.
class LaterStart {
public:
    // The claim runs on the new thread, with patience and hosts passed straight to claimOrHandOver
    // there.
    explicit LaterStart(int patience = 10000, const QString& hosts = hostsFile())
        : thread_(QThread::create([this, patience, hosts] {
            SingleInstance later;
            outcome_ = later.claimOrHandOver(hosts, patience);
        })) {
        thread_->start();
    }
    // Waits for the thread so the lambda never writes outcome_ after this object is gone.
    ~LaterStart() { thread_->wait(); }

    bool finished() const { return thread_->isFinished(); }
    // Meaningful only once finished() is true; before that the thread may still be writing it.
    SingleInstance::Outcome outcome() const { return outcome_; }

private:
    std::unique_ptr<QThread> thread_;
    SingleInstance::Outcome outcome_ = SingleInstance::Outcome::Unavailable;
};

// A later start hands over, and the first is asked once more to raise its window.
void expectHandOver(const QSignalSpy& raise) {
    // Counting from the current total lets one spy serve several hand-overs in a row.
    const qsizetype before = raise.count();
    LaterStart later;
    QTRY_VERIFY_WITH_TIMEOUT(later.finished(), 20000);
    QCOMPARE(later.outcome(), SingleInstance::Outcome::HandedOver);
    QCOMPARE(raise.count(), before + 1);
}

} // namespace

class SingleInstanceTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Removes the socket file and the lock so each test starts free of what the one before left.
    void cleanup() {
        QFile::remove(socketPath());
        QFile::remove(lockPath());
    }

    void laterStartHandsOverAndTheFirstRaises() {
        SingleInstance first;
        QCOMPARE(first.claimOrHandOver(hostsFile()), SingleInstance::Outcome::Claimed);
        QSignalSpy raise(&first, &SingleInstance::raiseRequested);
        expectHandOver(raise);
        expectHandOver(raise);
    }

    void endedKelvoLeavesTheNameFree() {
        {
            // This instance ends with the scope, so the name must be free again for the next
            // claim.
            SingleInstance first;
            QCOMPARE(first.claimOrHandOver(hostsFile()), SingleInstance::Outcome::Claimed);
        }
        SingleInstance next;
        QCOMPARE(next.claimOrHandOver(hostsFile()), SingleInstance::Outcome::Claimed);
    }

    void leftoverAtTheSocketPathDoesNotBlock_data() {
        QTest::addColumn<int>("leftover");
        QTest::newRow("socket of a crashed Kelvo") << 0;
        QTest::newRow("regular file") << 1;
    }
    void leftoverAtTheSocketPathDoesNotBlock() {
        QFETCH(int, leftover);
        const QString path = socketPath();
        // The claim must succeed with either kind of file already at the path, and its listener
        // must then answer a later start.
        if (leftover == 0) {
            QVERIFY(leaveDeadSocket(path));
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        SingleInstance first;
        QCOMPARE(first.claimOrHandOver(hostsFile()), SingleInstance::Outcome::Claimed);
        expectHandOver(QSignalSpy(&first, &SingleInstance::raiseRequested));
    }

    void lockHolderThatNeverAnswersIsNoAnswer() {
        QVERIFY(QDir().mkpath(QFileInfo(lockPath()).absolutePath()));
        // Holds the lock as a running Kelvo would, with nothing listening, so a later start can
        // reach no one.
        const int fd =
            ::open(QFile::encodeName(lockPath()).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        QVERIFY(fd >= 0);
        QCOMPARE(::flock(fd, LOCK_EX | LOCK_NB), 0);
        SingleInstance later;
        // With a patience of 200 the later start gives up with NoAnswer; closing the descriptor
        // releases the lock, and the same object can then claim.
        QCOMPARE(later.claimOrHandOver(hostsFile(), 200), SingleInstance::Outcome::NoAnswer);
        ::close(fd);
        QCOMPARE(later.claimOrHandOver(hostsFile()), SingleInstance::Outcome::Claimed);
    }

    void strayConnectionsAreNotARaiseRequest_data() {
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<bool>("closedByKelvo");
        // Nothing, or raise without its line end, leaves the connection waiting for more; a
        // complete line other than exactly raise, or 200 bytes with no line end, makes Kelvo close
        // it. No row gets a reply or raises the window.
        QTest::newRow("nothing") << QByteArray() << false;
        QTest::newRow("request without its line end") << QByteArray("raise") << false;
        QTest::newRow("another word") << QByteArray("quit\n") << true;
        QTest::newRow("request with more") << QByteArray("raise now\n") << true;
        QTest::newRow("long line") << QByteArray(200, 'r') << true;
    }
    void strayConnectionsAreNotARaiseRequest() {
        QFETCH(QByteArray, sent);
        QFETCH(bool, closedByKelvo);
        SingleInstance first;
        QCOMPARE(first.claimOrHandOver(hostsFile()), SingleInstance::Outcome::Claimed);
        QSignalSpy raise(&first, &SingleInstance::raiseRequested);
        {
            QLocalSocket stray;
            stray.connectToServer(socketPath());
            QVERIFY(stray.waitForConnected(5000));
            stray.write(sent);
            stray.flush();
            // QTRY_COMPARE spins the event loop, which lets the first instance read the bytes and
            // drop the connection meanwhile.
            if (closedByKelvo)
                QTRY_COMPARE(stray.state(), QLocalSocket::UnconnectedState);
            QCOMPARE(stray.readAll(), QByteArray());
        }
        QCOMPARE(raise.count(), 0);
        // Whatever the stray peer did, a real later start is still answered.
        expectHandOver(raise);
    }

    // The lock is the data's: a runtime folder that differs, or cannot be used, lets no
    // second Kelvo write the same hosts file.
    void theLockBesideTheHostsFileIsTheGuard_data() {
        QTest::addColumn<QString>("runtime");
        QTest::newRow("another runtime folder") << "folder";
        QTest::newRow("a runtime folder that is a file") << "file";
    }
    void theLockBesideTheHostsFileIsTheGuard() {
        QFETCH(QString, runtime);
        SingleInstance first;
        QCOMPARE(first.claimOrHandOver(hostsFile()), SingleInstance::Outcome::Claimed);
        QSignalSpy raise(&first, &SingleInstance::raiseRequested);
        // An exclusive, non-blocking flock through a new descriptor fails with EWOULDBLOCK,
        // showing the first instance holds the lock file.
        const int fd = ::open(QFile::encodeName(lockPath()).constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(fd >= 0);
        QCOMPARE(::flock(fd, LOCK_EX | LOCK_NB), -1);
        QCOMPARE(errno, EWOULDBLOCK);
        ::close(fd);

        QTemporaryDir elsewhere;
        QString folder = elsewhere.path() + "/runtime";
        if (runtime == "folder") {
            QVERIFY(QDir().mkpath(folder));
            // The folder is the owner's alone, so it can be used; the file row gives a path that
            // cannot serve as a folder.
            QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                      QFileDevice::ExeOwner));
        } else {
            QFile file(folder);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        kelvo::test::ScopedEnv otherRuntime("XDG_RUNTIME_DIR", QFile::encodeName(folder));
        // Under the other runtime folder the later start finds no socket of the first, yet the
        // lock is still held, so after 500 ms it ends with NoAnswer rather than claiming.
        LaterStart later(500);
        QTRY_VERIFY_WITH_TIMEOUT(later.finished(), 20000);
        QCOMPARE(later.outcome(), SingleInstance::Outcome::NoAnswer);
        QCOMPARE(raise.count(), 0);
    }

    void anotherHostsFileIsAnotherKelvo() {
        SingleInstance first;
        QCOMPARE(first.claimOrHandOver(hostsFile()), SingleInstance::Outcome::Claimed);
        QSignalSpy raise(&first, &SingleInstance::raiseRequested);
        QTemporaryDir otherData;
        // A hosts file in another folder, not yet created, claims while the first still holds the
        // default one.
        const QString otherHosts = otherData.path() + "/kelvo/hosts.json";
        {
            SingleInstance other;
            QCOMPARE(other.claimOrHandOver(otherHosts), SingleInstance::Outcome::Claimed);
            QVERIFY(QFileInfo::exists(socketPath(otherHosts)));
            QVERIFY(socketPath(otherHosts) != socketPath());
        }
        // Neither the other claim nor its end reached the first instance's socket.
        QCOMPARE(raise.count(), 0);
        expectHandOver(raise);
    }

    void idleConnectionsAreCappedAndDropped() {
        SingleInstance first;
        QCOMPARE(first.claimOrHandOver(hostsFile()), SingleInstance::Outcome::Claimed);
        QSignalSpy raise(&first, &SingleInstance::raiseRequested);
        const int descriptorsBefore = int(QDir("/proc/self/fd").count());
        QList<int> idle;
        // 100 attempts, more than maxConnections; a failed connect is skipped, yet enough must
        // succeed to pass the cap.
        for (int i = 0; i < 100; ++i) {
            const int fd = connectSilently(socketPath());
            if (fd >= 0)
                idle << fd;
            // Lets Kelvo take the connection, as its event loop would between peers.
            QCoreApplication::processEvents();
        }
        QVERIFY(idle.size() > SingleInstance::maxConnections);
        const auto stillOpen = [&] {
            return std::count_if(idle.begin(), idle.end(),
                                 [](int fd) { return !closedByPeer(fd); });
        };
        // First any excess is closed, leaving at most maxConnections open; then each silent one is
        // dropped within five times idleTimeoutMs.
        QTRY_VERIFY(stillOpen() <= SingleInstance::maxConnections);
        QTRY_COMPARE_WITH_TIMEOUT(stillOpen(), 0, SingleInstance::idleTimeoutMs * 5);
        for (int fd : idle)
            ::close(fd);
        // Both ends live in this process, so the count returns to its start only once Kelvo has
        // closed its side of each connection too.
        QTRY_COMPARE(int(QDir("/proc/self/fd").count()), descriptorsBefore);
        // After all that, a real later start is still handed over.
        expectHandOver(raise);
    }
};

KELVO_TEST_MAIN(SingleInstanceTest)
#include "tst_singleinstance.moc"
