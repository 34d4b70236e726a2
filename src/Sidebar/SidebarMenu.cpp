/*
 * Builds the host list's context menu as a list of plain entries and then shows it. `sidebarMenu`
 * picks the items from how many row identifiers it is given: none gives only adding a host, one
 * gives connect plus items for the saved host or the ssh configuration alias it resolves to, and
 * several give connect-all plus, when saved hosts are among them, one delete item. Each action
 * lambda holds the store and action pointers and its own copies of the resolved rows, taken when
 * the menu is built. `execMenu` turns the entries into a `QMenu` and maps the chosen `QAction`
 * back to its entry by position.
 */
#include "Sidebar/SidebarMenu.h"

#include "Models/HostStore.h"
#include "Sidebar/HostActions.h"
#include "Sidebar/RowIdentifiers.h"
#include "Sidebar/SidebarActions.h"

#include <QMenu>

namespace {

// A default entry has an empty title, which `isSeparator` reads as a separator, and no action.
SidebarMenuEntry separator() {
    return {};
}

// Only the delete items pass `destructive` as true.
SidebarMenuEntry item(const QString& title, std::function<void()> action,
                      bool destructive = false) {
    return {title, destructive, std::move(action)};
}

} // namespace

QList<SidebarMenuEntry> sidebarMenu(HostStore& store, SidebarActions& actions,
                                    const QSet<QString>& identifiers, QWidget* dialogParent) {
    // The lambdas hold these pointers, so the store and the actions object must outlive every
    // entry built here.
    HostStore* const s = &store;
    SidebarActions* const a = &actions;
    // Holds its own copy of the whole identifier set, so a multi-row connect also covers rows that
    // resolve to neither list.
    const auto connectAll = [s, a, identifiers] { HostActions::connectRows(*s, *a, identifiers); };

    if (identifiers.isEmpty())
        return {item(QStringLiteral("添加主机…"), [a] { Q_EMIT a->edit(std::nullopt); })};

    // A single identifier that resolves to neither a saved host nor a config alias still gets the
    // connect item and nothing else.
    const ResolvedRows rows = resolveRows(store, identifiers);
    if (identifiers.size() == 1) {
        QList<SidebarMenuEntry> menu{item(QStringLiteral("连接"), connectAll)};
        if (!rows.hosts.isEmpty()) {
            const HostEntry host = rows.hosts.first();
            menu << item(QStringLiteral("编辑…"), [a, host] { Q_EMIT a->edit(host); })
                 << item(QStringLiteral("复制一份"),
                         [s, host] { HostActions::duplicate(*s, host); })
                 << item(QStringLiteral("复制 SSH 命令"),
                         [host] { HostActions::copyToClipboard(HostActions::commandLine(host)); })
                 << separator()
                 << item(
                        QStringLiteral("删除"),
                        [s, host, dialogParent] {
                            HostActions::confirmDelete(*s, {host}, dialogParent);
                        },
                        true);
        } else if (!rows.configs.isEmpty()) {
            const ConfigHost config = rows.configs.first();
            menu << item(QStringLiteral("复制 SSH 命令"), [config] {
                HostActions::copyToClipboard(HostActions::commandLine(config));
            }) << item(QStringLiteral("另存为可编辑主机…"), [a, config] {
                Q_EMIT a->edit(HostActions::hostFromConfig(config));
            });
        }
        return menu;
    }

    // The count is of identifiers, not resolved rows: three selected rows with one config alias
    // among them give a connect count of 3 and a delete count of 2.
    QList<SidebarMenuEntry> menu{
        item(QStringLiteral("全部连接（%1）").arg(identifiers.size()), connectAll)};
    if (!rows.hosts.isEmpty()) {
        // Only saved hosts are offered for deletion; config aliases are never removed from this
        // menu.
        const QList<HostEntry> hosts = rows.hosts;
        menu << separator()
             << item(
                    QStringLiteral("删除 %1 台主机").arg(hosts.size()),
                    [s, hosts, dialogParent] {
                        HostActions::confirmDelete(*s, hosts, dialogParent);
                    },
                    true);
    }
    return menu;
}

void execMenu(const QList<SidebarMenuEntry>& entries, const QPoint& globalPosition,
              QWidget* parent) {
    QMenu menu(parent);
    QList<QAction*> actions;
    // `addSeparator` also returns a `QAction`, so `actions` lines up index for index with
    // `entries`.
    for (const SidebarMenuEntry& entry : entries)
        actions.append(entry.isSeparator() ? menu.addSeparator() : menu.addAction(entry.title));
    // Run after the menu is gone, so a confirmation it opens is the only popup on screen.
    QAction* chosen = menu.exec(globalPosition);
    // Dismissing the menu makes `exec` return null, `indexOf` gives -1, and no action runs.
    const qsizetype index = actions.indexOf(chosen);
    if (index >= 0 && entries[index].action)
        entries[index].action();
}
