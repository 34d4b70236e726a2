// Ends children whose owner has gone, without making the owner wait.
//
// A child handed over has already been sent SIGTERM and hung up. On a thread of its own it
// gets half a second to exit, then SIGKILL, and is reaped. Quitting waits for all of them
// once, not once per child: when the QCoreApplication goes, whatever is left gets at most
// the same half second, then SIGKILL.
#pragma once

#include "Terminal/ChildWatch.h"

#include <memory>

namespace ChildReaper {

// Takes over a child asked to end. Without a thread to spare, ends it on the calling thread.
void adopt(std::unique_ptr<ChildWatch> child);

// Waits until every child taken over is reaped: at most the grace period, then each one left
// is sent SIGKILL and briefly waited for.
void waitForAll();

} // namespace ChildReaper
