/*
 * A reader thread moves bytes from the pseudo-terminal master into a deque of blocks guarded by
 * mutex_, and the main thread removes them with take(). wake_ runs only when a block lands in an
 * empty queue, so one wake stands for a batch and the main thread should take() until it gets an
 * empty array. queued_ counts the bytes in the deque; past QueueLimit the thread waits on
 * roomFreed_ instead of reading. stop() sets stopping_, wakes the thread from both the condition
 * and poll() (through the eventfd), and joins it.
 */
#include "PtyReader.h"

#include <cerrno>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

constexpr qsizetype BlockSize = 64 * 1024;
constexpr qsizetype QueueLimit = 512 * 1024;

} // namespace

PtyReader::PtyReader(int master, std::function<void()> wake)
    : master_(master)
    , stop_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
    , wake_(std::move(wake)) {
    // If the thread cannot start, the eventfd is closed before rethrowing, because the destructor
    // will not run for a half-built object.
    try {
        thread_ = std::thread(&PtyReader::run, this);
    } catch (...) {
        if (stop_ >= 0)
            ::close(stop_);
        throw;
    }
}

PtyReader::~PtyReader() {
    stop();
    if (stop_ >= 0)
        ::close(stop_);
}

void PtyReader::stop() {
    if (!thread_.joinable())
        return;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    roomFreed_.notify_all();
    const quint64 one = 1;
    // The eventfd write wakes a thread blocked in poll(), and roomFreed_ wakes one blocked on a
    // full queue.
    [[maybe_unused]] const ssize_t written = ::write(stop_, &one, sizeof one);
    thread_.join();
}

QByteArray PtyReader::take() {
    std::lock_guard lock(mutex_);
    if (blocks_.empty())
        return QByteArray();
    QByteArray block = std::move(blocks_.front());
    blocks_.pop_front();
    queued_ -= block.size();
    roomFreed_.notify_one();
    return block;
}

void PtyReader::run() {
    char buffer[BlockSize];
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            // This is the back-pressure: with 512 KiB or more queued, nothing is read until take()
            // frees room or stop() is called.
            roomFreed_.wait(lock, [this] { return stopping_ || queued_ < QueueLimit; });
            if (stopping_)
                return;
        }
        pollfd fds[2] = {{master_, POLLIN, 0}, {stop_, POLLIN, 0}};
        // Without a stop descriptor, the flag is looked at now and then instead.
        if (::poll(fds, 2, stop_ >= 0 ? -1 : 100) == -1) {
            if (errno == EINTR)
                continue;
            return;
        }
        // Any event on the eventfd ends the thread, even when the master has data too.
        if (fds[1].revents)
            return;
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n == -1 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
            continue;
        if (n <= 0)
            return; // EIO or end of file: every slave side is closed; the exit report drains
        bool wasEmpty;
        {
            std::lock_guard lock(mutex_);
            wasEmpty = blocks_.empty();
            // Small reads join the newest block, so the main thread gets few large ones.
            if (wasEmpty || blocks_.back().size() + n > BlockSize)
                blocks_.emplace_back(buffer, n);
            else
                blocks_.back().append(buffer, n);
            // queued_ can pass QueueLimit by up to one read (64 KiB), since the limit is checked
            // before reading. A 1 KiB read after 4 KiB joins that block as 5 KiB, so no block
            // grows beyond BlockSize.
            queued_ += n;
        }
        if (wasEmpty)
            wake_();
    }
}
