/*
 * Presents the store's hosts and ssh config aliases to a view as one flat list, with a header row
 * before each group and one before the aliases. reload takes the store's lists and numbers the
 * groups in order of first appearance. refilter then builds rows_ from the records that the
 * trimmed, folded query matches. Folded search fields are computed only once a non-empty query
 * needs them, and the identifier-to-row map is rebuilt on the first rowOf after each refilter.
 * Each row holds a kind and an index into storeHosts_, storeConfigs_ or groups_, with -1 marking
 * the aliases header.
 */
#include "Sidebar/HostListModel.h"

#include "Models/BlankTrimming.h"
#include "Models/HostStore.h"
#include "Sidebar/HostSearch.h"
#include "Sidebar/RowIdentifiers.h"

namespace {

// The records that a folded query selects: any of their fields contains it, or the query is
// empty and every record matches.
template <size_t fieldCount>
QList<int> matching(qsizetype count, const QList<std::array<QString, fieldCount>>& folded,
                    const QString& foldedQuery) {
    // Indices stay in store order, so hosts keep the store's order within their group.
    QList<int> matched;
    matched.reserve(count);
    for (int i = 0; i < count; ++i) {
        // An empty query short-circuits here, so `folded` is only read when the query is non-empty
        // and the caches have been filled.
        if (foldedQuery.isEmpty() ||
            std::any_of(folded[i].begin(), folded[i].end(), [&](const QString& field) {
                return HostSearch::contains(field, foldedQuery);
            }))
            matched.append(i);
    }
    return matched;
}

} // namespace

HostListModel::HostListModel(const HostStore& store, QObject* parent)
    : QAbstractListModel(parent)
    , store_(store) {
    reload();
}

void HostListModel::reload() {
    storeHosts_ = store_.hosts();
    storeConfigs_ = store_.configHosts();
    hostGroups_.clear();
    groups_.clear();
    // foldSearchedFields rebuilds a cache only when its size differs from its list. Clearing here
    // keeps records that were edited, but not added or removed, from being searched in their old
    // form.
    foldedHosts_.clear();
    foldedConfigs_.clear();
    QHash<QString, int> groupIndex;
    hostGroups_.reserve(storeHosts_.size());
    for (const HostEntry& host : std::as_const(storeHosts_)) {
        auto group = groupIndex.constFind(host.group);
        if (group == groupIndex.cend()) {
            // Group numbers follow first appearance. Hosts in groups B, A, B get numbers 0, 1, 0,
            // with groups_ holding B then A. An empty group name is a group like any other.
            group = groupIndex.insert(host.group, int(groups_.size()));
            groups_.append(host.group);
        }
        hostGroups_.append(*group);
    }
    refilter();
}

void HostListModel::setQuery(const QString& query) {
    // An unchanged query skips the model reset entirely.
    if (query == query_)
        return;
    query_ = query;
    refilter();
}

void HostListModel::foldSearchedFields() {
    using HostSearch::folded;
    if (foldedHosts_.size() != storeHosts_.size()) {
        foldedHosts_.clear();
        foldedHosts_.reserve(storeHosts_.size());
        for (const HostEntry& host : std::as_const(storeHosts_))
            foldedHosts_.append({folded(host.name), folded(host.host), folded(host.user),
                                 folded(host.group), folded(host.note)});
    }
    if (foldedConfigs_.size() != storeConfigs_.size()) {
        foldedConfigs_.clear();
        foldedConfigs_.reserve(storeConfigs_.size());
        for (const ConfigHost& config : std::as_const(storeConfigs_))
            foldedConfigs_.append(
                {folded(config.alias), folded(config.hostName), folded(config.user)});
    }
}

void HostListModel::refilter() {
    // Blanks are trimmed before folding, so a query made only of blanks counts as empty and
    // matches every record.
    const QString foldedQuery = HostSearch::folded(trimBlanks(query_));
    if (!foldedQuery.isEmpty())
        foldSearchedFields();
    // The whole model is reset rather than rows being inserted or removed, so views read every row
    // again.
    beginResetModel();
    matchedHosts_ = matching(storeHosts_.size(), foldedHosts_, foldedQuery);
    matchedConfigs_ = matching(storeConfigs_.size(), foldedConfigs_, foldedQuery);

    // Bucketing by group number keeps each group's hosts together under one header, even where the
    // store interleaves groups.
    QList<QList<int>> byGroup(groups_.size());
    for (int host : std::as_const(matchedHosts_))
        byGroup[hostGroups_[host]].append(host);
    rows_.clear();
    // At most one row per matched record, one header per group and one aliases header.
    rows_.reserve(matchedHosts_.size() + matchedConfigs_.size() + groups_.size() + 1);
    for (int group = 0; group < byGroup.size(); ++group) {
        // A group with no match gets no header.
        if (byGroup[group].isEmpty())
            continue;
        rows_.append({Kind::Header, group});
        for (int host : std::as_const(byGroup[group]))
            rows_.append({Kind::Host, host});
    }
    if (!matchedConfigs_.isEmpty()) {
        // Index -1 marks the aliases header, which data shows as the config file's path.
        rows_.append({Kind::Header, -1});
        for (int config : std::as_const(matchedConfigs_))
            rows_.append({Kind::Config, config});
    }
    // Only cleared here; rowOf refills it against the new rows when it is first needed.
    rowOfId_.clear();
    endResetModel();
}

// Returned in store order, which differs from row order wherever groups interleave.
QList<HostEntry> HostListModel::filteredHosts() const {
    QList<HostEntry> hosts;
    hosts.reserve(matchedHosts_.size());
    for (int host : matchedHosts_)
        hosts.append(storeHosts_[host]);
    return hosts;
}

QList<ConfigHost> HostListModel::filteredConfig() const {
    QList<ConfigHost> configs;
    configs.reserve(matchedConfigs_.size());
    for (int config : matchedConfigs_)
        configs.append(storeConfigs_[config]);
    return configs;
}

// Only groups that currently have a header, meaning those with a match, in row order. The aliases
// header is left out.
QStringList HostListModel::groupNames() const {
    QStringList names;
    for (const Row& row : rows_) {
        if (row.kind == Kind::Header && row.index >= 0)
            names.append(groups_[row.index]);
    }
    return names;
}

QString HostListModel::rowId(int row) const {
    // Out-of-range rows and header rows get an empty identifier.
    if (row < 0 || row >= rows_.size())
        return {};
    const Row& r = rows_[row];
    switch (r.kind) {
    case Kind::Host:
        return RowIdentifiers::forHost(storeHosts_[r.index]);
    case Kind::Config:
        return RowIdentifiers::forConfig(storeConfigs_[r.index]);
    case Kind::Header:
        break;
    }
    return {};
}

int HostListModel::rowOf(const QString& identifier) const {
    // An empty map is read as not yet built, so with no host rows it is rebuilt on every call. If
    // two rows share an identifier, insert keeps the later row. An unknown identifier gives -1.
    if (rowOfId_.isEmpty()) {
        rowOfId_.reserve(rows_.size());
        for (int row = 0; row < rows_.size(); ++row) {
            if (rows_[row].kind != Kind::Header)
                rowOfId_.insert(rowId(row), row);
        }
    }
    return rowOfId_.value(identifier, -1);
}

int HostListModel::rowCount(const QModelIndex& parent) const {
    // A flat list: any valid parent has no children.
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant HostListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    const Row& row = rows_[index.row()];
    // KindRole is answered for every row, headers included, so a delegate can tell them apart.
    if (role == KindRole)
        return int(row.kind);
    if (row.kind == Kind::Header) {
        if (role != Qt::DisplayRole)
            return {};
        if (row.index < 0)
            return QStringLiteral("~/.ssh/config");
        const QString& group = groups_[row.index];
        // The group with an empty name is headed "主机".
        return group.isEmpty() ? QStringLiteral("主机") : group;
    }
    const bool isHost = row.kind == Kind::Host;
    switch (role) {
    case Qt::DisplayRole:
        if (isHost) {
            const HostEntry& host = storeHosts_[row.index];
            return host.name.isEmpty() ? host.host : host.name;
        }
        return storeConfigs_[row.index].alias;
    case SubtitleRole:
        return isHost ? storeHosts_[row.index].address() : storeConfigs_[row.index].address();
    case IconNameRole:
        return isHost ? QStringLiteral("server.rack") : QStringLiteral("doc.text");
    case RowIdRole:
        return rowId(index.row());
    default:
        return {};
    }
}

Qt::ItemFlags HostListModel::flags(const QModelIndex& index) const {
    // Headers are neither enabled nor selectable, so selection and keyboard moves skip over them.
    if (!index.isValid() || index.row() >= rows_.size() || rows_[index.row()].kind == Kind::Header)
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}
