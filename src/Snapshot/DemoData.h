// The fixed demo content of the unattended mode: hosts, aliases, tabs and a transcript.
#pragma once

#include "Models/ConfigHost.h"
#include "Models/HostEntry.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace DemoData {

// The five demo hosts, each with a fresh id on every call.
QList<HostEntry> hosts();
QList<ConfigHost> aliases();

// The eight texts fed into the first demo tab; `firstHost` names the prompt and banner.
QStringList transcript(const HostEntry& firstHost);

} // namespace DemoData
