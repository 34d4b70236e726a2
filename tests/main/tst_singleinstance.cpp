// One Kelvo per user, in one process: the later instance runs on a thread of its own, as it
// would in a second process, while the first answers from the event loop.
#include "KelvoTest.h"

#include "main/SingleInstance.h"

#include <QLocalSocket>
#include <QSignalSpy>
#include <QThread>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

QString runtimeFile(const char* name) {
    return qEnvironmentVariable("XDG_RUNTIME_DIR") + QLatin1Char('/') + QLatin1String(name);
}

// A socket file whose listener has gone, as a crashed Kelvo leaves it.
bool leaveDeadSocket(const QString& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    qstrncpy(address.sun_path, name.constData(), sizeof address.sun_path);
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

// Starts a later Kelvo's claim on a thread; its outcome is read once the thread has ended.
class LaterStart {
public:
    explicit LaterStart(int patience = 10000)
        : thread_(QThread::create([this, patience] {
            SingleInstance later;
            outcome_ = later.claimOrHandOver(patience);
        })) {
        thread_->start();
    }
    ~LaterStart() { thread_->wait(); }

    bool finished() const { return thread_->isFinished(); }
    SingleInstance::Outcome outcome() const { return outcome_; }

private:
    std::unique_ptr<QThread> thread_;
    SingleInstance::Outcome outcome_ = SingleInstance::Outcome::Unavailable;
};

// A later start hands over, and the first is asked once more to raise its window.
void expectHandOver(const QSignalSpy& raise) {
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
    void cleanup() {
        QFile::remove(runtimeFile("kelvo.socket"));
        QFile::remove(runtimeFile("kelvo.lock"));
    }

    void laterStartHandsOverAndTheFirstRaises() {
        SingleInstance first;
        QCOMPARE(first.claimOrHandOver(), SingleInstance::Outcome::Claimed);
        QSignalSpy raise(&first, &SingleInstance::raiseRequested);
        expectHandOver(raise);
        expectHandOver(raise);
    }

    void endedKelvoLeavesTheNameFree() {
        {
            SingleInstance first;
            QCOMPARE(first.claimOrHandOver(), SingleInstance::Outcome::Claimed);
        }
        SingleInstance next;
        QCOMPARE(next.claimOrHandOver(), SingleInstance::Outcome::Claimed);
    }

    void leftoverAtTheSocketPathDoesNotBlock_data() {
        QTest::addColumn<int>("leftover");
        QTest::newRow("socket of a crashed Kelvo") << 0;
        QTest::newRow("regular file") << 1;
    }
    void leftoverAtTheSocketPathDoesNotBlock() {
        QFETCH(int, leftover);
        const QString path = runtimeFile("kelvo.socket");
        if (leftover == 0) {
            QVERIFY(leaveDeadSocket(path));
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        SingleInstance first;
        QCOMPARE(first.claimOrHandOver(), SingleInstance::Outcome::Claimed);
        expectHandOver(QSignalSpy(&first, &SingleInstance::raiseRequested));
    }

    void lockHolderThatNeverAnswersIsNoAnswer() {
        const int fd = ::open(QFile::encodeName(runtimeFile("kelvo.lock")).constData(),
                              O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        QVERIFY(fd >= 0);
        QCOMPARE(::flock(fd, LOCK_EX | LOCK_NB), 0);
        SingleInstance later;
        QCOMPARE(later.claimOrHandOver(200), SingleInstance::Outcome::NoAnswer);
        ::close(fd);
        QCOMPARE(later.claimOrHandOver(), SingleInstance::Outcome::Claimed);
    }

    void strayConnectionsAreNotARaiseRequest_data() {
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<bool>("closedByKelvo");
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
        QCOMPARE(first.claimOrHandOver(), SingleInstance::Outcome::Claimed);
        QSignalSpy raise(&first, &SingleInstance::raiseRequested);
        {
            QLocalSocket stray;
            stray.connectToServer(runtimeFile("kelvo.socket"));
            QVERIFY(stray.waitForConnected(5000));
            stray.write(sent);
            stray.flush();
            if (closedByKelvo)
                QTRY_COMPARE(stray.state(), QLocalSocket::UnconnectedState);
            QCOMPARE(stray.readAll(), QByteArray());
        }
        QCOMPARE(raise.count(), 0);
        // Whatever the stray peer did, a real later start is still answered.
        expectHandOver(raise);
    }
};

KELVO_TEST_MAIN(SingleInstanceTest)
#include "tst_singleinstance.moc"
