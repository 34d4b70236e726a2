// Waits for one child's exit on a thread of its own, without reaping it: until its owner
// reaps it, the child stays a zombie and its pid cannot pass to another process.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <sys/types.h>
#include <thread>

class ChildWatch {
public:
    // `exited` runs on the watch's thread once the child has exited, unless silenced before.
    // Throws std::system_error when no thread can be made.
    ChildWatch(pid_t pid, std::function<void()> exited);
    // Waits for the child's exit; does not reap it.
    ~ChildWatch();
    ChildWatch(const ChildWatch&) = delete;
    ChildWatch& operator=(const ChildWatch&) = delete;

    pid_t pid() const { return pid_; }
    // From its return on, `exited` neither runs nor is running.
    void silence();
    // Waits up to `timeout` for the exit; true once the child has exited.
    bool waitForExit(std::chrono::milliseconds timeout);
    // Waits for the exit and reaps the child: its wait status, or none when it could not be
    // read. Call once.
    std::optional<int> reap();

private:
    void run();

    pid_t pid_;
    std::function<void()> exited_;
    std::mutex mutex_;
    std::condition_variable exitedChanged_;
    bool hasExited_ = false;
    std::thread thread_;
};

// Waits for the child and reaps it, retrying when interrupted: its wait status, or none.
std::optional<int> reapChild(pid_t pid);
