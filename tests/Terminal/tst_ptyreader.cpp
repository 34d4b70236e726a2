/*
 * Checks a PtyReader fed from a pipe: the reader reads the descriptor on its own, calls its wake
 * callback, and hands the bytes out through take(), which returns an empty array once nothing is
 * queued. The tests drive that handshake the way the main thread does, draining after each wake
 * until the empty answer. They check that bytes arrive complete and in order, that an untaken
 * queue stops the writer through pipe back-pressure, and that stop() keeps what was already read.
 */
#include "KelvoTest.h"

#include "Terminal/PtyReader.h"

#include <QRandomGenerator>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace {

// A pipe stands in for the terminal: the reader treats any readable descriptor alike.
struct Pipe {
    // Both ends stay -1 if pipe2 fails, which is what each test checks on read before going on.
    int read = -1;
    int write = -1;
    Pipe() {
        int fds[2];
        // O_CLOEXEC keeps the ends out of child processes; only the read end is made non-blocking,
        // and the write end stays blocking unless a test changes it.
        if (::pipe2(fds, O_CLOEXEC) == 0) {
            read = fds[0];
            write = fds[1];
            ::fcntl(read, F_SETFL, ::fcntl(read, F_GETFL) | O_NONBLOCK);
        }
    }
    ~Pipe() {
        // closeWriteEnd sets the end to -1, so a test may close it earlier and the destructor will
        // not close it twice.
        closeWriteEnd();
        if (read >= 0)
            ::close(read);
    }
    void closeWriteEnd() {
        if (write >= 0)
            ::close(write);
        write = -1;
    }
};

// Loops over partial writes and retries on EINTR; any other write error returns false with the
// rest unwritten.
bool writeAll(int fd, QByteArrayView bytes) {
    while (!bytes.isEmpty()) {
        const ssize_t n = ::write(fd, bytes.data(), size_t(bytes.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        bytes = bytes.sliced(n);
    }
    return true;
}

// Fills size bytes with lowercase letters: i*7 steps through all 26 letters, and i/251 shifts the
// cycle every 251 bytes so a lost, repeated or moved block rarely leaves the same sequence. For i
// = 0, 1 and 251 the letters are a, h and q (1757 + 1 = 1758, 1758 % 26 = 16).
QByteArray pattern(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char('a' + (i * 7 + i / 251) % 26);
    return bytes;
}

} // namespace

class PtyReaderTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void deliversEverythingInOrderAndWakesOncePerBatch_data();
    void deliversEverythingInOrderAndWakesOncePerBatch();
    void holdsTheWriterBackWhileNothingIsTaken();
    void keepsWhatItReadAfterStopping();
};

void PtyReaderTest::deliversEverythingInOrderAndWakesOncePerBatch_data() {
    QTest::addColumn<int>("largestWrite");
    QTest::newRow("many small writes") << 40;
    QTest::newRow("large writes") << 200000;
}

void PtyReaderTest::deliversEverythingInOrderAndWakesOncePerBatch() {
    QFETCH(int, largestWrite);
    Pipe pipe;
    QVERIFY(pipe.read >= 0);
    std::atomic<int> wakes = 0;
    PtyReader reader(pipe.read, [&] { ++wakes; });

    // 3 MiB plus 17, so the total is not a multiple of any write or read size.
    const QByteArray sent = pattern(3 * 1024 * 1024 + 17);
    std::thread writer([&] {
        // A fixed seed gives the same write sizes on every run; bounded(1, largestWrite) yields
        // sizes from 1 to largestWrite - 1.
        QRandomGenerator random(7);
        for (qsizetype at = 0; at < sent.size();) {
            const qsizetype size =
                qMin(sent.size() - at, qsizetype(random.bounded(1, largestWrite)));
            writeAll(pipe.write, QByteArrayView(sent).sliced(at, size));
            at += size;
        }
        // Closing lets the reader reach end of file once the pipe is drained.
        pipe.closeWriteEnd();
    });

    // Taken as the main thread does: after each wake, everything until the empty answer.
    QByteArray received;
    int batches = 0;
    const bool complete = QTest::qWaitFor(
        [&] {
            // A new wake since the last batch: drain until take() is empty, the answer that allows
            // the next wake.
            if (wakes > batches) {
                ++batches;
                for (QByteArray block = reader.take(); !block.isEmpty(); block = reader.take())
                    received += block;
            }
            return received.size() >= sent.size();
        },
        60000);
    // Joined before any check can return, since destroying a joinable std::thread calls
    // std::terminate.
    writer.join();
    QVERIFY(complete);
    QVERIFY(received == sent);
    // A wake comes only after the previous one was answered with an empty take.
    QCOMPARE(wakes.load(), batches);
}

void PtyReaderTest::holdsTheWriterBackWhileNothingIsTaken() {
    Pipe pipe;
    QVERIFY(pipe.read >= 0);
    ::fcntl(pipe.write, F_SETFL, ::fcntl(pipe.write, F_GETFL) | O_NONBLOCK);
    std::atomic<int> wakes = 0;
    PtyReader reader(pipe.read, [&] { ++wakes; });

    // Nobody takes: once the reader's queue and the pipe are full, writing stops.
    const QByteArray chunk = pattern(4096);
    qsizetype written = 0;
    // Keeps writing 4096-byte chunks until the pipe refuses with EAGAIN after the reader has woken
    // at least once, meaning the reader stopped draining because its queue filled.
    const bool blocked = QTest::qWaitFor(
        [&] {
            const ssize_t n = ::write(pipe.write, chunk.constData(), size_t(chunk.size()));
            if (n > 0)
                written += n;
            return n < 0 && errno == EAGAIN && wakes > 0;
        },
        20000);
    QVERIFY(blocked);
    // The total stays under 4 MiB, bounding what the reader queues plus what the pipe holds; the
    // count is printed on failure.
    QVERIFY2(written < 4 * 1024 * 1024, QByteArray::number(written).constData());

    // Taking makes room again, and nothing written was lost.
    pipe.closeWriteEnd();
    qsizetype received = 0;
    // Drains repeatedly until every byte written has come back.
    QVERIFY(QTest::qWaitFor(
        [&] {
            for (QByteArray block = reader.take(); !block.isEmpty(); block = reader.take())
                received += block.size();
            return received == written;
        },
        20000));
}

void PtyReaderTest::keepsWhatItReadAfterStopping() {
    Pipe pipe;
    QVERIFY(pipe.read >= 0);
    std::atomic<int> wakes = 0;
    PtyReader reader(pipe.read, [&] { ++wakes; });
    QVERIFY(writeAll(pipe.write, "before stop"));
    QVERIFY(QTest::qWaitFor([&] { return wakes > 0; }, 10000));
    // The bytes were read before stop(): the first take returns all of them and the next is empty.
    reader.stop();
    QCOMPARE(reader.take(), QByteArray("before stop"));
    QVERIFY(reader.take().isEmpty());
}

KELVO_TEST_MAIN(PtyReaderTest)
#include "tst_ptyreader.moc"
