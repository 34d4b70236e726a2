#include "ChildWatch.h"

#include <cerrno>
#include <sys/wait.h>

std::optional<int> reapChild(pid_t pid) {
    int status = 0;
    pid_t result;
    do
        result = ::waitpid(pid, &status, 0);
    while (result == -1 && errno == EINTR);
    if (result != pid)
        return std::nullopt;
    return status;
}

ChildWatch::ChildWatch(pid_t pid, std::function<void()> exited)
    : pid_(pid)
    , exited_(std::move(exited))
    , thread_(&ChildWatch::run, this) {}

ChildWatch::~ChildWatch() {
    if (thread_.joinable())
        thread_.join();
}

void ChildWatch::run() {
    siginfo_t info{};
    // WNOWAIT leaves the child a zombie for its owner to reap.
    while (::waitid(P_PID, pid_, &info, WEXITED | WNOWAIT) == -1 && errno == EINTR) {
    }
    std::lock_guard lock(mutex_);
    hasExited_ = true;
    exitedChanged_.notify_all();
    if (exited_)
        exited_();
}

void ChildWatch::silence() {
    std::lock_guard lock(mutex_);
    exited_ = nullptr;
}

bool ChildWatch::waitForExit(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return exitedChanged_.wait_for(lock, timeout, [this] { return hasExited_; });
}

std::optional<int> ChildWatch::reap() {
    // The thread has seen the exit once it ends; only then may the pid be given up.
    if (thread_.joinable())
        thread_.join();
    return reapChild(pid_);
}
