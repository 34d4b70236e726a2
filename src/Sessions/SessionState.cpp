/*
 * Applies the phase changes Session drives.
 */
#include "Sessions/SessionState.h"

bool SessionState::start() {
    if (running())
        return false;
    phase_ = Phase::Running;
    exitCode_.reset();
    return true;
}

// Made or Ended go straight to Ended; Running and Ending become Ending.
bool SessionState::end() {
    if (!running()) {
        phase_ = Phase::Ended;
        return false;
    }
    phase_ = Phase::Ending;
    return true;
}

void SessionState::childEnded(std::optional<int> exitCode) {
    phase_ = Phase::Ended;
    exitCode_ = exitCode;
}
