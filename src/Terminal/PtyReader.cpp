#include "PtyReader.h"

#include <cerrno>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

constexpr qsizetype BlockSize = 64 * 1024;
// One block for the main thread to parse and one to fill meanwhile. Holding more gains no
// speed, and every byte waiting here also stands between a keystroke and its echo.
constexpr std::size_t MaxBlocks = 2;
// A batch this small is a dribble: it joins the newest waiting block instead of taking a
// block of its own.
constexpr qsizetype SmallBatch = 4 * 1024;

enum class Fill { Full, Drained, Closed };

} // namespace

PtyReader::PtyReader(int master, std::function<void()> wake)
    : master_(master)
    , stop_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
    , wake_(std::move(wake)) {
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
    taken_.notify_all();
    const quint64 one = 1;
    [[maybe_unused]] const ssize_t written = ::write(stop_, &one, sizeof one);
    thread_.join();
}

QByteArray PtyReader::take() {
    std::lock_guard lock(mutex_);
    if (blocks_.empty()) {
        wakePending_ = false;
        return QByteArray();
    }
    QByteArray block = std::move(blocks_.front());
    blocks_.pop_front();
    taken_.notify_one();
    return block;
}

void PtyReader::run() {
    QByteArray block(BlockSize, Qt::Uninitialized);
    qsizetype used = 0;
    const auto fill = [&] {
        while (used < BlockSize) {
            const ssize_t n = ::read(master_, block.data() + used, size_t(BlockSize - used));
            if (n > 0) {
                used += n;
                bytesRead_.fetch_add(quint64(n), std::memory_order_relaxed);
            } else if (n == -1 && errno == EINTR)
                continue;
            else if (n == -1 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return Fill::Drained;
            else
                return Fill::Closed; // EIO or end of file: every slave side is closed
        }
        return Fill::Full;
    };
    const auto publish = [&] {
        bool wake = false;
        {
            std::lock_guard lock(mutex_);
            QByteArray* newest = blocks_.empty() ? nullptr : &blocks_.back();
            if (newest && used <= SmallBatch && newest->size() + used <= BlockSize) {
                newest->append(block.constData(), used);
            } else {
                block.truncate(used);
                blocks_.push_back(std::move(block));
                block = QByteArray();
            }
            wake = !wakePending_;
            wakePending_ = true;
        }
        used = 0;
        if (block.isNull())
            block = QByteArray(BlockSize, Qt::Uninitialized);
        if (wake)
            wake_();
    };

    qsizetype sincePoll = 0;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            taken_.wait(lock, [this] { return stopping_ || blocks_.size() < MaxBlocks; });
            if (stopping_)
                return;
        }
        const Fill result = fill();
        sincePoll += used;
        if (used > 0)
            publish();
        if (result == Fill::Closed)
            return; // the exit report drains the rest
        if (result == Fill::Full)
            continue;
        // A child that writes in dribbles is read once per batch the main thread takes,
        // not once per dribble.
        if (sincePoll < SmallBatch) {
            std::unique_lock lock(mutex_);
            taken_.wait(lock, [this] { return stopping_ || blocks_.empty(); });
            if (stopping_)
                return;
        }
        sincePoll = 0;
        pollfd fds[2] = {{master_, POLLIN, 0}, {stop_, POLLIN, 0}};
        // Without a stop descriptor, the flag is looked at now and then instead.
        if (::poll(fds, 2, stop_ >= 0 ? -1 : 100) == -1 && errno != EINTR)
            return;
        if (fds[1].revents)
            return;
    }
}
