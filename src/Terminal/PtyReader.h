// Reads a pseudo-terminal's master on a thread of its own, so the kernel's reads run beside
// the parsing on the main thread instead of before it.
//
// It reads whatever is available straight into large blocks and hands them over without
// copying them again. The main thread is woken once per batch: no new wake while one is
// still untaken. After a small batch the reader does not wait on the terminal again until
// the main thread has taken what was handed over: the kernel gathers a dribbling child's
// writes meanwhile, and one read takes them. What was read waits in a bounded queue; while
// the queue is full nothing more is read, and the child is held back by the full terminal.
#pragma once

#include <QByteArray>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class PtyReader {
public:
    // `wake` runs on the reader thread when bytes arrive and no earlier wake is untaken.
    PtyReader(int master, std::function<void()> wake);
    ~PtyReader();

    // Stops reading and waits for the thread; what it read can still be taken. The
    // descriptor stays open.
    void stop();

    // The oldest bytes read, in blocks of at most 64 KiB. Empty when none are waiting; that
    // empty answer also takes the wake, so bytes read afterwards wake the main thread again.
    QByteArray take();
    // How many bytes were read so far, taken or not.
    quint64 bytesRead() const { return bytesRead_.load(std::memory_order_relaxed); }

private:
    void run();

    int master_;
    int stop_;
    std::function<void()> wake_;
    std::mutex mutex_;
    std::condition_variable taken_;
    std::deque<QByteArray> blocks_;
    bool wakePending_ = false;
    bool stopping_ = false;
    std::atomic<quint64> bytesRead_ = 0;
    std::thread thread_;
};
