// The unattended mode (KELVO_SNAPSHOT): demo data, timed screenshots of the main window,
// the editor and the empty state; with KELVO_LIVE, a transcript of a real ssh attempt and
// a local shell instead. It drives the same objects as the user and quits by itself.
#pragma once

#include "Models/HostEntry.h"

#include <QList>
#include <QString>

class HostStore;
class SnapshotApp;
class QWidget;

namespace Snapshot {

// Whether this run is the unattended mode: KELVO_SNAPSHOT is present, even empty.
bool requested();

// The demo hosts put into the store by the last prepare(), with their ids.
const QList<HostEntry>& samples();

// Makes the store read-only and replaces both of its lists with the demo data.
void prepare(HostStore& store);

// Fills the store with the demo data, starts the application unattended, places the window,
// opens the demo tabs and schedules the screenshot (or live) steps.
void run(SnapshotApp& app, const QString& dir);

// Writes a picture of the widget as PNG to the path; failures are silent.
void save(QWidget* view, const QString& path);

} // namespace Snapshot
