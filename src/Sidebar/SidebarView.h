// The host list pane: the search field on top, the saved hosts by group and the ssh
// configuration aliases below it, and the bottom bar. It never opens sessions or editors
// itself: those requests go to the shell through SidebarActions.
#pragma once

#include "Models/ConfigHost.h"
#include "Models/HostEntry.h"
#include "Sidebar/SidebarMenu.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>

class BottomBar;
class HostListModel;
class HostListView;
class HostStore;
class QLabel;
class SearchStrip;
class SidebarActions;

class SidebarView : public QWidget {
    Q_OBJECT
public:
    SidebarView(HostStore& store, SidebarActions& actions, QWidget* parent = nullptr);
    ~SidebarView() override;

    // The search text exactly as typed.
    QString query() const;
    void setQuery(const QString& query);

    // Identifiers of the selected rows; rows hidden by the search or gone from the store stay
    // in it until the user selects again.
    QSet<QString> selection() const { return selection_; }

    QList<HostEntry> filteredHosts() const;
    QList<ConfigHost> filteredConfig() const;
    QStringList groupNames() const;

    // Return in the search field: connects the only match, quick-connects the trimmed text
    // when nothing matches, and does nothing for two or more matches.
    void submitSearch();
    // Connects every row of the set that still resolves.
    void connectRows(const QSet<QString>& identifiers);
    // The context menu for a set of rows (empty: opened where there is no row).
    QList<SidebarMenuEntry> menu(const QSet<QString>& identifiers);
    // Asks, then removes the hosts from the store.
    void confirmDelete(const QList<HostEntry>& hosts);

private:
    void storeChanged();
    void queryChanged(const QString& query);
    void restoreSelection();
    void userSelectionChanged();
    void showContextMenu(const QPoint& position);
    void updateOverlay();

    HostStore& store_;
    SidebarActions& actions_;
    HostListModel* model_;
    SearchStrip* search_;
    HostListView* list_;
    QWidget* emptyOverlay_;
    QLabel* noMatchOverlay_;
    BottomBar* bottomBar_;
    QSet<QString> selection_;
    QString currentId_;
    bool restoring_ = false;
};
