// What the host list does to rows and records: connect them, duplicate, copy the ssh command,
// turn an alias into a saved host, and delete after asking.
#pragma once

#include "Models/ConfigHost.h"
#include "Models/HostEntry.h"

#include <QList>
#include <QSet>
#include <QString>
#include <memory>

class HostStore;
class QMessageBox;
class QWidget;
class SidebarActions;

namespace HostActions {

// Connects every identifier that resolves (saved hosts, then aliases); skips the others.
void connectRows(const HostStore& store, SidebarActions& actions, const QSet<QString>& identifiers);

// A copy under a fresh id, named after the original (its host when unnamed) plus " 副本",
// appended to the store.
void duplicate(HostStore& store, const HostEntry& host);

// The line "ssh" plus the host's arguments, keep-alive pair included, shell-quoted.
QString commandLine(const HostEntry& host);
// "ssh" and the alias only: the copied line carries no keep-alive option.
QString commandLine(const ConfigHost& config);
// Clears the clipboard, then writes the line as plain text.
void copyToClipboard(const QString& line);

// A new record, not in the store, holding what the alias sets; port 22 when the alias's
// port is unset or not a port text.
HostEntry hostFromConfig(const ConfigHost& config);

// The question asked before deleting these hosts (one or more), "删除" its default button.
std::unique_ptr<QMessageBox> deleteConfirmation(const QList<HostEntry>& hosts,
                                                QWidget* parent = nullptr);
// Asks, then removes each host from the store when the answer is "删除".
void confirmDelete(HostStore& store, const QList<HostEntry>& hosts, QWidget* parent = nullptr);

} // namespace HostActions
