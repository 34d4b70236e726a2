/*
 * Builds row identifiers by putting a kind prefix before a host's UUID text or a config alias, and
 * resolves sets of identifiers back to records. resolveRows sorts identifiers by prefix into
 * lookup sets, then walks each store list once and keeps the records whose key it finds.
 */
#include "Sidebar/RowIdentifiers.h"

#include "Models/HostStore.h"
#include "Models/UuidText.h"

namespace {

// The prefix tells the two kinds apart, so a host and an alias can never share an identifier.
const QString hostPrefix = QStringLiteral("h:");
const QString configPrefix = QStringLiteral("c:");

} // namespace

namespace RowIdentifiers {

QString forHost(const HostEntry& host) {
    return hostPrefix + uuidText(host.id);
}

QString forConfig(const ConfigHost& config) {
    return configPrefix + config.alias;
}

} // namespace RowIdentifiers

ResolvedRows resolveRows(const HostStore& store, const QSet<QString>& identifiers) {
    // One walk over each list, so a large selection costs no more than the lists.
    QSet<QUuid> hostIds;
    QSet<QString> aliases;
    for (const QString& identifier : identifiers) {
        if (identifier.startsWith(hostPrefix)) {
            // Text that fails to parse as a UUID is dropped and ends up counted as unresolved.
            if (const auto id = parseUuidText(QStringView(identifier).mid(hostPrefix.size())))
                hostIds.insert(*id);
        } else if (identifier.startsWith(configPrefix)) {
            aliases.insert(identifier.mid(configPrefix.size()));
        }
    }
    ResolvedRows rows;
    for (const HostEntry& host : store.hosts()) {
        // remove succeeds only once per id, so a record is taken at most once.
        if (hostIds.remove(host.id))
            rows.hosts.append(host);
    }
    for (const ConfigHost& config : store.configHosts()) {
        if (aliases.remove(config.alias))
            rows.configs.append(config);
    }
    // For example, 5 identifiers resolving to 3 hosts and 1 config leave 1 unresolved.
    rows.unresolved = int(identifiers.size() - rows.hosts.size() - rows.configs.size());
    return rows;
}
