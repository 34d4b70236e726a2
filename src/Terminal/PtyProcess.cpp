#include "Terminal/PtyProcess.h"

#include "Terminal/ChildReaper.h"
#include "Terminal/PtyReader.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr qsizetype ReadChunk = 64 * 1024;
// Under a flood, one turn of the event loop hands on at most this much, so keys and paints
// get their turn.
constexpr qsizetype ReadBudgetBytes = 512 * 1024;
constexpr qint64 ReadBudgetMs = 4;
// Output is handed on in slices this small and the budget checked between them: a few bytes
// can cost the emulator much (each one a sequence that rewrites the whole screen), so a whole
// read could hold the event loop far longer than the budget.
constexpr qsizetype SliceBytes = 256;
// After the child ended, the terminal is read until it stays empty for 10 ms; a process left
// behind that holds it open and goes on writing is read for at most this much of waiting, or
// this many bytes.
constexpr qint64 DrainWaitMs = 500;
constexpr qsizetype DrainBytes = 1024 * 1024;
// The echo of typed input comes soon after it: within this much output, or under a flood, where
// it comes behind what the terminal and the reader already hold and what the program wrote
// until it read the key, within this long.
constexpr quint64 EchoWindowBytes = 128 * 1024;
constexpr qint64 EchoWindowMs = 20;
constexpr qsizetype AnswerBacklogLimit = 64 * 1024;
// How long a child may take over SIGTERM before it is hung up.
constexpr int HangupGraceMs = 500;

winsize toWinsize(const WindowSize& size) {
    const auto clamp = [](int v) { return static_cast<unsigned short>(qBound(0, v, 0xFFFF)); };
    winsize ws{};
    ws.ws_row = clamp(size.rows);
    ws.ws_col = clamp(size.columns);
    ws.ws_xpixel = clamp(size.pixelWidth);
    ws.ws_ypixel = clamp(size.pixelHeight);
    return ws;
}

// NUL-terminated C strings that stay valid while this object lives; built before fork,
// because the child may not allocate.
class CStringArray {
public:
    void append(QByteArray text) { storage_.push_back(std::move(text)); }
    char* const* pointers() {
        pointers_.clear();
        for (QByteArray& text : storage_)
            pointers_.push_back(text.data());
        pointers_.push_back(nullptr);
        return pointers_.data();
    }

private:
    std::vector<QByteArray> storage_;
    std::vector<char*> pointers_;
};

void killAndReap(pid_t pid) {
    ::kill(pid, SIGKILL);
    reapChild(pid);
}

void closeDescriptor(int& fd) {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// The error a child that could not run its executable wrote before it exited; none when the
// executable ran (the descriptor closed at exec, leaving nothing to read).
std::optional<int> execError(int fd) {
    int code = 0;
    ssize_t n;
    do {
        n = ::read(fd, &code, sizeof code);
    } while (n == -1 && errno == EINTR);
    return n == ssize_t(sizeof code) ? std::optional<int>(code) : std::nullopt;
}

} // namespace

struct PtyProcess::Private {
    explicit Private(PtyProcess* owner)
        : q(owner) {}

    PtyProcess* q;
    pid_t pid = -1;
    quint64 startCount = 0; // tells a later child from one that had the same pid
    int master = -1;
    // Read end of the pipe on which the child reports a failed exec.
    int execReport = -1;
    QString executable;
    std::unique_ptr<PtyReader> reader;
    QTimer* deliverTimer = nullptr; // the rest of a flood, in a later turn of the event loop
    // The block read being handed on, from blockAt on.
    QByteArray block;
    qsizetype blockAt = 0;
    // The child has ended: its output is handed on, over as many turns as it takes, before
    // the report.
    bool ending = false;
    qint64 drainWaitedMs = 0;
    qsizetype drained = 0;
    QSocketNotifier* writeNotifier = nullptr;
    // Input not yet taken by the child: pending from pendingStart on. Written bytes are cut
    // off the front only now and then, so a huge paste costs no copy per write.
    QByteArray pending;
    qsizetype pendingStart = 0;
    quint64 delivered = 0;            // bytes of this child's output handed on
    std::optional<quint64> inputMark; // bytes read when typed input was last written
    QElapsedTimer sinceInput;
    std::unique_ptr<ChildWatch> watch;

    // Hands on what was read, in slices, within a turn's budget; then says so once.
    void deliver();
    // What follows the slices a turn handed on.
    enum class AfterSlices { Wait, NextTurn, Echo, Finish };
    AfterSlices deliverSlices(qsizetype& total);
    void queueInput(QByteArrayView bytes);
    void writePending();
    qsizetype pendingSize() const { return pending.size() - pendingStart; }
    void clearPending() {
        pending.clear();
        pendingStart = 0;
    }
    void childExited();
    // The next block to hand on: what the reader holds; once the child has ended, what is
    // left in the terminal. Empty when none is waiting (for now).
    QByteArray nextBlock();
    // The child is reaped and reported, after all of its output.
    void finish();
    void closeMaster();
};

void PtyProcess::Private::deliver() {
    QPointer<PtyProcess> alive(q);
    qsizetype handedOn = 0;
    const AfterSlices next = deliverSlices(handedOn);
    if (!alive)
        return;
    // Once a turn, not once a slice: what the receiver does with a change costs more than a
    // slice's bytes.
    if (handedOn > 0) {
        Q_EMIT q->outputHandedOn();
        if (!alive)
            return;
    }
    switch (next) {
    case AfterSlices::Wait:
        break;
    case AfterSlices::NextTurn:
        deliverTimer->start();
        break;
    case AfterSlices::Echo:
        Q_EMIT q->outputAfterInput();
        if (!alive)
            return;
        // The rest waits a turn, so the echo can be drawn first.
        deliverTimer->start();
        break;
    case AfterSlices::Finish:
        finish();
        break;
    }
}

PtyProcess::Private::AfterSlices PtyProcess::Private::deliverSlices(qsizetype& total) {
    QPointer<PtyProcess> alive(q);
    QElapsedTimer clock;
    clock.start();
    while (reader) {
        if (total >= ReadBudgetBytes || clock.elapsed() >= ReadBudgetMs)
            return AfterSlices::NextTurn;
        if (blockAt == block.size()) {
            block = nextBlock();
            blockAt = 0;
            if (block.isEmpty())
                return ending ? AfterSlices::Finish : AfterSlices::Wait;
        }
        // A copy of the block's handle: a receiver may start another child meanwhile.
        const QByteArray held = block;
        const QByteArrayView slice =
            QByteArrayView(held).sliced(blockAt, qMin(SliceBytes, held.size() - blockAt));
        blockAt += slice.size();
        total += slice.size();
        delivered += quint64(slice.size());
        Q_EMIT q->outputReceived(slice);
        if (!alive)
            return AfterSlices::Wait;
        if (inputMark && delivered > *inputMark) {
            if (delivered - quint64(slice.size()) >= *inputMark + EchoWindowBytes &&
                sinceInput.elapsed() > EchoWindowMs) {
                inputMark.reset();
                continue;
            }
            // Once a read, not once a slice: each announcement paints the whole view.
            if (blockAt < held.size())
                continue;
            return AfterSlices::Echo;
        }
    }
    return AfterSlices::Wait;
}

void PtyProcess::Private::queueInput(QByteArrayView bytes) {
    const bool idle = pendingSize() == 0;
    pending.append(bytes);
    if (idle)
        writePending();
}

void PtyProcess::Private::writePending() {
    while (pendingSize() > 0) {
        const ssize_t n = ::write(master, pending.constData() + pendingStart, pendingSize());
        if (n > 0) {
            pendingStart += n;
            continue;
        }
        if (n == -1 && errno == EINTR)
            continue;
        if (n == -1 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        clearPending();
    }
    if (pendingSize() == 0)
        clearPending();
    else if (pendingStart > pending.size() / 2)
        pending.remove(0, std::exchange(pendingStart, 0));
    writeNotifier->setEnabled(pendingSize() > 0);
}

QByteArray PtyProcess::Private::nextBlock() {
    if (QByteArray taken = reader->take(); !taken.isEmpty() || !ending)
        return taken;
    QByteArray read(ReadChunk, Qt::Uninitialized);
    while (drained < DrainBytes) {
        const ssize_t n = ::read(master, read.data(), size_t(read.size()));
        if (n > 0) {
            drained += n;
            read.truncate(n);
            return read;
        }
        if (n == -1 && errno == EINTR)
            continue;
        if (n == -1 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // Give bytes already in the kernel's hands a brief moment to arrive.
            pollfd pfd{master, POLLIN, 0};
            const int wait = int(qMin<qint64>(10, DrainWaitMs - drainWaitedMs));
            QElapsedTimer waited;
            waited.start();
            const bool more = wait > 0 && ::poll(&pfd, 1, wait) > 0;
            drainWaitedMs += waited.elapsed();
            if (more)
                continue;
        }
        break;
    }
    return {};
}

void PtyProcess::Private::childExited() {
    if (pid <= 0 || ending)
        return;
    // What the reader thread holds came first; the thread stops before the rest is read here.
    ending = true;
    drainWaitedMs = 0;
    drained = 0;
    reader->stop();
    deliverTimer->stop();
    deliver();
}

void PtyProcess::Private::finish() {
    if (const std::optional<int> code = execError(execReport)) {
        QPointer<PtyProcess> alive(q);
        Q_EMIT q->execFailed(executable, qt_error_string(*code));
        if (!alive)
            return;
    }
    const std::optional<int> status = watch->reap();
    watch.reset();
    pid = -1;
    closeMaster();
    std::optional<int> exitStatus;
    if (status && WIFEXITED(*status))
        exitStatus = WEXITSTATUS(*status);
    Q_EMIT q->finished(exitStatus);
}

void PtyProcess::Private::closeMaster() {
    reader.reset();
    block.clear();
    blockAt = 0;
    ending = false;
    delete deliverTimer;
    deliverTimer = nullptr;
    delete writeNotifier;
    writeNotifier = nullptr;
    clearPending();
    closeDescriptor(master);
    closeDescriptor(execReport);
}

PtyProcess::PtyProcess(QObject* parent)
    : QObject(parent)
    , d(new Private(this)) {}

PtyProcess::~PtyProcess() {
    if (d->pid > 0) {
        d->watch->silence();
        ::kill(d->pid, SIGTERM);
        // Closing the master hangs the terminal up as well: interactive shells ignore SIGTERM
        // but end on the hangup.
        d->closeMaster();
        ChildReaper::adopt(std::move(d->watch));
    } else {
        d->closeMaster();
    }
    delete d;
}

bool PtyProcess::start(const ProcessStart& request, QString* error) {
    if (error)
        error->clear();
    if (d->pid > 0)
        return false;

    const QByteArray path = QFile::encodeName(request.executable);
    const QByteArray directory = QFile::encodeName(request.workingDirectory);
    CStringArray arguments;
    arguments.append(request.argumentZero ? request.argumentZero->toLocal8Bit() : path);
    for (const QString& argument : request.arguments)
        arguments.append(argument.toLocal8Bit());
    CStringArray environment;
    for (const QString& entry : request.environment)
        environment.append(entry.toLocal8Bit());
    char* const* argv = arguments.pointers();
    char* const* envp = environment.pointers();
    winsize size = toWinsize(request.size);
    sigset_t emptyMask;
    sigemptyset(&emptyMask);
    struct sigaction defaultAction {};
    defaultAction.sa_handler = SIG_DFL;
    sigemptyset(&defaultAction.sa_mask);

    const auto fail = [error](int code) {
        if (error)
            *error = qt_error_string(code);
        return false;
    };

    // Close-on-exec: a child whose exec succeeds closes its end unwritten.
    int execReport[2];
    if (::pipe2(execReport, O_CLOEXEC) != 0)
        return fail(errno);

    // Signals stay blocked across the fork, so none can run one of Kelvo's handlers in the
    // child before the child has put every handler back to its default.
    sigset_t allSignals;
    sigset_t parentMask;
    sigfillset(&allSignals);
    ::pthread_sigmask(SIG_SETMASK, &allSignals, &parentMask);
    int ptyMaster = -1;
    const pid_t child = ::forkpty(&ptyMaster, nullptr, nullptr, &size);
    const int forkError = errno;
    if (child != 0) {
        ::pthread_sigmask(SIG_SETMASK, &parentMask, nullptr);
        ::close(execReport[1]);
    }
    if (child == -1) {
        ::close(execReport[0]);
        return fail(forkError);
    }
    if (child == 0) {
        // Only async-signal-safe calls from here on: other threads' locks may be held.
        for (int sig = 1; sig < 32; ++sig) {
            if (sig != SIGKILL && sig != SIGSTOP)
                ::sigaction(sig, &defaultAction, nullptr);
        }
        if (::sigprocmask(SIG_SETMASK, &emptyMask, nullptr) != 0)
            ::_exit(127);
        if (!directory.isEmpty()) {
            // A folder that cannot be entered leaves the inherited one.
            [[maybe_unused]] const int ignored = ::chdir(directory.constData());
        }
        ::execve(path.constData(), argv, envp);
        // Every handler is the default one here: no signal interrupts this write.
        const int execErrno = errno;
        [[maybe_unused]] const ssize_t reported =
            ::write(execReport[1], &execErrno, sizeof execErrno);
        ::_exit(127);
    }

    // The descriptor from forkpty is not close-on-exec: other children must not inherit it.
    const int master = ::fcntl(ptyMaster, F_DUPFD_CLOEXEC, 0);
    const int dupError = errno;
    ::close(ptyMaster);
    if (master == -1) {
        killAndReap(child);
        ::close(execReport[0]);
        return fail(dupError);
    }
    const int flags = ::fcntl(master, F_GETFL);
    if (flags == -1 || ::fcntl(master, F_SETFL, flags | O_NONBLOCK) == -1) {
        const int code = errno;
        killAndReap(child);
        ::close(master);
        ::close(execReport[0]);
        return fail(code);
    }

    std::unique_ptr<PtyReader> reader;
    std::unique_ptr<ChildWatch> watch;
    try {
        reader = std::make_unique<PtyReader>(master, [this] {
            QMetaObject::invokeMethod(
                this, [this] { d->deliver(); }, Qt::QueuedConnection);
        });
        watch = std::make_unique<ChildWatch>(child, [this] {
            QMetaObject::invokeMethod(
                this, [this] { d->childExited(); }, Qt::QueuedConnection);
        });
    } catch (const std::system_error& e) {
        reader.reset();
        killAndReap(child);
        ::close(master);
        ::close(execReport[0]);
        return fail(e.code().value());
    }

    d->pid = child;
    ++d->startCount;
    d->master = master;
    d->execReport = execReport[0];
    d->executable = request.executable;
    d->delivered = 0;
    d->inputMark.reset();
    d->watch = std::move(watch);
    d->reader = std::move(reader);
    d->deliverTimer = new QTimer(this);
    d->deliverTimer->setSingleShot(true);
    d->deliverTimer->setInterval(0);
    connect(d->deliverTimer, &QTimer::timeout, this, [this] { d->deliver(); });
    d->writeNotifier = new QSocketNotifier(master, QSocketNotifier::Write, this);
    d->writeNotifier->setEnabled(false);
    connect(d->writeNotifier, &QSocketNotifier::activated, this, [this] { d->writePending(); });
    return true;
}

bool PtyProcess::isRunning() const {
    return d->pid > 0;
}

pid_t PtyProcess::pid() const {
    return d->pid;
}

void PtyProcess::terminate() {
    if (d->pid <= 0)
        return;
    ::kill(d->pid, SIGTERM);
    // Interactive shells ignore SIGTERM; one still running after the grace is hung up, as
    // closing its terminal would.
    QTimer::singleShot(HangupGraceMs, this, [this, pid = d->pid, start = d->startCount] {
        if (d->pid == pid && d->startCount == start)
            ::kill(pid, SIGHUP);
    });
}

void PtyProcess::write(QByteArrayView bytes) {
    if (d->pid <= 0 || d->master < 0 || bytes.isEmpty())
        return;
    if (d->reader) {
        d->inputMark = d->reader->bytesRead();
        d->sinceInput.start();
    }
    d->queueInput(bytes);
}

void PtyProcess::writeAnswer(QByteArrayView bytes) {
    if (d->pid <= 0 || d->master < 0 || bytes.isEmpty())
        return;
    if (d->pendingSize() + bytes.size() <= AnswerBacklogLimit)
        d->queueInput(bytes);
}

qsizetype PtyProcess::pendingInput() const {
    return d->pendingSize();
}

void PtyProcess::resize(const WindowSize& size) {
    if (d->pid <= 0 || d->master < 0)
        return;
    const winsize ws = toWinsize(size);
    ::ioctl(d->master, TIOCSWINSZ, &ws);
}
