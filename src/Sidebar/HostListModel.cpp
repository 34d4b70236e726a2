#include "Sidebar/HostListModel.h"

#include "Models/BlankTrimming.h"
#include "Models/HostStore.h"
#include "Sidebar/HostSearch.h"
#include "Sidebar/RowIdentifiers.h"

HostListModel::HostListModel(const HostStore& store, QObject* parent)
    : QAbstractListModel(parent)
    , store_(store) {
    reload();
}

void HostListModel::reload() {
    storeHosts_ = store_.hosts();
    storeConfigs_ = store_.configHosts();
    hosts_.clear();
    configs_.clear();
    groups_.clear();
    QHash<QString, int> groupIndex;
    hosts_.reserve(storeHosts_.size());
    for (const HostEntry& host : std::as_const(storeHosts_)) {
        auto group = groupIndex.constFind(host.group);
        if (group == groupIndex.cend()) {
            group = groupIndex.insert(host.group, int(groups_.size()));
            groups_.append(host.group);
        }
        hosts_.append({RowIdentifiers::forHost(host),
                       host.name.isEmpty() ? host.host : host.name,
                       host.address(),
                       {HostSearch::folded(host.name), HostSearch::folded(host.host),
                        HostSearch::folded(host.user), HostSearch::folded(host.group),
                        HostSearch::folded(host.note)},
                       *group});
    }
    configs_.reserve(storeConfigs_.size());
    for (const ConfigHost& config : std::as_const(storeConfigs_)) {
        configs_.append({RowIdentifiers::forConfig(config),
                         config.alias,
                         config.address(),
                         {HostSearch::folded(config.alias), HostSearch::folded(config.hostName),
                          HostSearch::folded(config.user)},
                         -1});
    }
    refilter();
}

void HostListModel::setQuery(const QString& query) {
    if (query == query_)
        return;
    query_ = query;
    refilter();
}

QList<int> HostListModel::matching(const QList<Record>& records, const QString& foldedQuery) const {
    QList<int> matched;
    matched.reserve(records.size());
    for (int i = 0; i < records.size(); ++i) {
        const auto& fields = records[i].foldedFields;
        if (foldedQuery.isEmpty() ||
            std::any_of(fields.begin(), fields.end(), [&](const QString& field) {
                return HostSearch::contains(field, foldedQuery);
            }))
            matched.append(i);
    }
    return matched;
}

void HostListModel::refilter() {
    const QString foldedQuery = HostSearch::folded(trimBlanks(query_));
    beginResetModel();
    matchedHosts_ = matching(hosts_, foldedQuery);
    matchedConfigs_ = matching(configs_, foldedQuery);

    QList<QList<int>> byGroup(groups_.size());
    for (int host : std::as_const(matchedHosts_))
        byGroup[hosts_[host].group].append(host);
    rows_.clear();
    rows_.reserve(matchedHosts_.size() + matchedConfigs_.size() + groups_.size() + 1);
    for (int group = 0; group < byGroup.size(); ++group) {
        if (byGroup[group].isEmpty())
            continue;
        rows_.append({Kind::Header, group});
        for (int host : std::as_const(byGroup[group]))
            rows_.append({Kind::Host, host});
    }
    if (!matchedConfigs_.isEmpty()) {
        rows_.append({Kind::Header, -1});
        for (int config : std::as_const(matchedConfigs_))
            rows_.append({Kind::Config, config});
    }
    rowOfId_.clear();
    endResetModel();
}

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

QStringList HostListModel::groupNames() const {
    QStringList names;
    for (const Row& row : rows_) {
        if (row.kind == Kind::Header && row.index >= 0)
            names.append(groups_[row.index]);
    }
    return names;
}

QString HostListModel::rowId(int row) const {
    if (row < 0 || row >= rows_.size())
        return {};
    const Row& r = rows_[row];
    switch (r.kind) {
    case Kind::Host:
        return hosts_[r.index].id;
    case Kind::Config:
        return configs_[r.index].id;
    case Kind::Header:
        break;
    }
    return {};
}

int HostListModel::rowOf(const QString& identifier) const {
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
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant HostListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    const Row& row = rows_[index.row()];
    if (role == KindRole)
        return int(row.kind);
    if (row.kind == Kind::Header) {
        if (role != Qt::DisplayRole)
            return {};
        if (row.index < 0)
            return QStringLiteral("~/.ssh/config");
        const QString& group = groups_[row.index];
        return group.isEmpty() ? QStringLiteral("主机") : group;
    }
    const Record& record = row.kind == Kind::Host ? hosts_[row.index] : configs_[row.index];
    switch (role) {
    case Qt::DisplayRole:
        return record.title;
    case SubtitleRole:
        return record.subtitle;
    case IconNameRole:
        return row.kind == Kind::Host ? QStringLiteral("server.rack") : QStringLiteral("doc.text");
    case RowIdRole:
        return record.id;
    default:
        return {};
    }
}

Qt::ItemFlags HostListModel::flags(const QModelIndex& index) const {
    if (!index.isValid() || index.row() >= rows_.size() || rows_[index.row()].kind == Kind::Header)
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}
