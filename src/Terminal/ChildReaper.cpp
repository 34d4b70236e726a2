#include "ChildReaper.h"

#include <QCoreApplication>

#include <algorithm>
#include <csignal>
#include <system_error>
#include <vector>

namespace {

constexpr auto Grace = std::chrono::milliseconds(500);
// How long quitting waits for children after their SIGKILL; only one stuck in the kernel
// takes longer, and the system reaps it after Kelvo is gone.
constexpr auto KillWait = std::chrono::seconds(2);

// Children being ended. A pid stays listed until it is reaped, under the same lock, so a
// SIGKILL sent from the list never reaches a process that took over a reaped pid.
struct Pending {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<pid_t> pids;
};

// Never destroyed: workers may still finish while the process exits.
Pending& pending() {
    static Pending* instance = new Pending;
    return *instance;
}

void end(std::unique_ptr<ChildWatch> child) {
    if (!child->waitForExit(Grace))
        ::kill(child->pid(), SIGKILL);
    while (!child->waitForExit(std::chrono::hours(1))) {
    }
    Pending& all = pending();
    std::lock_guard lock(all.mutex);
    child->reap();
    all.pids.erase(std::find(all.pids.begin(), all.pids.end(), child->pid()));
    all.changed.notify_all();
}

} // namespace

namespace ChildReaper {

void adopt(std::unique_ptr<ChildWatch> child) {
    static std::once_flag quitHook;
    std::call_once(quitHook, [] { qAddPostRoutine(&waitForAll); });
    Pending& all = pending();
    {
        std::lock_guard lock(all.mutex);
        all.pids.push_back(child->pid());
    }
    // The thread owns the watch; should it not start, the watch is still here.
    auto owned = std::make_shared<std::unique_ptr<ChildWatch>>(std::move(child));
    try {
        std::thread([owned] { end(std::move(*owned)); }).detach();
    } catch (const std::system_error&) {
        end(std::move(*owned));
    }
}

void waitForAll() {
    Pending& all = pending();
    std::unique_lock lock(all.mutex);
    if (all.changed.wait_for(lock, Grace, [&] { return all.pids.empty(); }))
        return;
    for (const pid_t pid : all.pids)
        ::kill(pid, SIGKILL);
    all.changed.wait_for(lock, KillWait, [&] { return all.pids.empty(); });
}

} // namespace ChildReaper
