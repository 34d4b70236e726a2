// The live check of the unattended mode: a real ssh attempt to the loopback address and a
// real local shell, a Return pressed in the first and a probe typed into the second, then
// both terminals' text written to "live.txt" and Kelvo quits.
#pragma once

#include <QString>

class SnapshotApp;

namespace LiveMode {

// Opens and starts the live and local tabs and schedules the two timed steps.
void start(SnapshotApp& app, const QString& dir);

} // namespace LiveMode
