// The rows of the host list: one section per group of the matching saved hosts, in the
// order the groups first occur in the store, then the matching ssh configuration aliases.
#pragma once

#include "Models/ConfigHost.h"
#include "Models/HostEntry.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>

class HostStore;

class HostListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum class Kind { Header, Host, Config };
    enum Role {
        KindRole = Qt::UserRole + 1, // Kind, as int
        SubtitleRole,                // the address line
        IconNameRole,                // the symbol name
        RowIdRole,                   // the row identifier; empty on headers
    };

    explicit HostListModel(const HostStore& store, QObject* parent = nullptr);

    // Reads the store afresh; call after every change of the store.
    void reload();

    const QString& query() const { return query_; }
    void setQuery(const QString& query);

    QList<HostEntry> filteredHosts() const;
    QList<ConfigHost> filteredConfig() const;
    qsizetype filteredCount() const { return matchedHosts_.size() + matchedConfigs_.size(); }
    // The groups that get a section, in display order.
    QStringList groupNames() const;

    QString rowId(int row) const;
    // The row showing that identifier, or -1.
    int rowOf(const QString& identifier) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct Row {
        Kind kind;
        int index; // into groups_ for headers, else into storeHosts_ or storeConfigs_
    };

    void refilter();
    void foldSearchedFields();

    const HostStore& store_;
    QString query_;
    // The store's lists as last read: indices below stay valid until the next reload. Titles,
    // addresses and identifiers are made from them when asked for, so a large store costs
    // little memory until its rows are shown.
    QList<HostEntry> storeHosts_;
    QList<ConfigHost> storeConfigs_;
    QList<int> hostGroups_; // index into groups_ of each saved host
    QStringList groups_;    // every group of the store, in order of first appearance
    // The searched fields in comparable form, made at the first query after a reload (an
    // empty query, as at start-up, needs none) and kept so a keystroke only compares.
    QList<std::array<QString, 5>> foldedHosts_;
    QList<std::array<QString, 3>> foldedConfigs_;
    QList<int> matchedHosts_;
    QList<int> matchedConfigs_;
    QList<Row> rows_;
    mutable QHash<QString, int> rowOfId_; // built on first use after each refilter
};
