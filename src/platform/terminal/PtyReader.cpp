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
    : m_master(master)
    , m_stop(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
    , m_wake(std::move(wake)) {
    try {
        m_thread = std::thread(&PtyReader::run, this);
    } catch (...) {
        if (m_stop >= 0)
            ::close(m_stop);
        throw;
    }
}

PtyReader::~PtyReader() {
    stop();
    if (m_stop >= 0)
        ::close(m_stop);
}

void PtyReader::stop() {
    if (!m_thread.joinable())
        return;
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_roomFreed.notify_all();
    const quint64 one = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_stop, &one, sizeof one);
    m_thread.join();
}

QByteArray PtyReader::take() {
    std::lock_guard lock(m_mutex);
    if (m_blocks.empty())
        return QByteArray();
    QByteArray block = std::move(m_blocks.front());
    m_blocks.pop_front();
    m_queued -= block.size();
    m_roomFreed.notify_one();
    return block;
}

void PtyReader::run() {
    char buffer[BlockSize];
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            m_roomFreed.wait(lock, [this] { return m_stopping || m_queued < QueueLimit; });
            if (m_stopping)
                return;
        }
        pollfd fds[2] = {{m_master, POLLIN, 0}, {m_stop, POLLIN, 0}};
        // Without a stop descriptor, the flag is looked at now and then instead.
        if (::poll(fds, 2, m_stop >= 0 ? -1 : 100) == -1) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[1].revents)
            return;
        const ssize_t n = ::read(m_master, buffer, sizeof buffer);
        if (n == -1 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
            continue;
        if (n <= 0)
            return; // EIO or end of file: every slave side is closed; the exit report drains
        bool wasEmpty;
        {
            std::lock_guard lock(m_mutex);
            wasEmpty = m_blocks.empty();
            // Small reads join the newest block, so the main thread gets few large ones.
            if (wasEmpty || m_blocks.back().size() + n > BlockSize)
                m_blocks.emplace_back(buffer, n);
            else
                m_blocks.back().append(buffer, n);
            m_queued += n;
        }
        if (wasEmpty)
            m_wake();
    }
}
