// The text that identifies a row of the host list, and its resolution against the store.
#pragma once

#include "Models/ConfigHost.h"
#include "Models/HostEntry.h"

#include <QList>
#include <QSet>
#include <QString>

class HostStore;

namespace RowIdentifiers {

// "h:" followed by the id as upper-case UUID text.
QString forHost(const HostEntry& host);
// "c:" followed by the alias as written.
QString forConfig(const ConfigHost& config);

} // namespace RowIdentifiers

// What a set of identifiers stands for in the store's current lists. Hosts come in store
// order, aliases in configuration order; each record at most once.
struct ResolvedRows {
    QList<HostEntry> hosts;
    QList<ConfigHost> configs;
    // Identifiers that name nothing (any more): unknown prefix, bad UUID, deleted record.
    int unresolved = 0;
};

ResolvedRows resolveRows(const HostStore& store, const QSet<QString>& identifiers);
