// Reads a pseudo-terminal's master on a thread of its own, so the kernel's reads run beside
// the parsing on the main thread instead of before it.
//
// What it read waits in a bounded queue; while the queue is full it reads nothing more, and
// the child is held back by the full terminal as it would be without the thread.
#pragma once

#include <QByteArray>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class PtyReader {
public:
    // `wake` runs on the reader thread when bytes arrive in an empty queue.
    PtyReader(int master, std::function<void()> wake);
    ~PtyReader();

    // Stops reading and waits for the thread; what it read can still be taken. The
    // descriptor stays open.
    void stop();

    // The oldest bytes read, in blocks of at most 64 KiB; empty when none are waiting.
    QByteArray take();

private:
    void run();

    int master_;
    int stop_;
    std::function<void()> wake_;
    std::mutex mutex_;
    std::condition_variable roomFreed_;
    std::deque<QByteArray> blocks_;
    qsizetype queued_ = 0;
    bool stopping_ = false;
    std::thread thread_;
};
