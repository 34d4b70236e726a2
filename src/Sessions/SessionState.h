// Where a session is in its life, read as two flags:
//
//   made     running false, ended false   never started
//   running  running true,  ended false   a child runs
//   ending   running true,  ended true    closed, disconnected or quitting; the child has not
//                                         ended yet
//   ended    running false, ended true    the child has ended, or the session was closed
//                                         before it ever ran
//
// A plain value, QtCore only. Session owns one and changes it only through its own operations.
#pragma once

#include <optional>

class SessionState {
public:
    enum class Phase { Made, Running, Ending, Ended };

    Phase phase() const { return phase_; }
    // From a start until the end handling of that child.
    bool running() const { return phase_ == Phase::Running || phase_ == Phase::Ending; }
    // The tab shows an ended session, or it is being closed, disconnected or quit.
    bool ended() const { return phase_ == Phase::Ending || phase_ == Phase::Ended; }
    // The status of the child whose end made the session ended; none when a signal ended it,
    // and none in every other phase.
    std::optional<int> exitCode() const { return exitCode_; }

    // Made or ended: now running; true. While running nothing changes; false.
    bool start();
    // Close, disconnect or quit: marks the session ended. True when a child runs and is to be
    // asked to end (again on every call while it has not).
    bool end();
    // The end handling of a child: ended, with its exit status.
    void childEnded(std::optional<int> exitCode);

private:
    Phase phase_ = Phase::Made;
    std::optional<int> exitCode_;
};
