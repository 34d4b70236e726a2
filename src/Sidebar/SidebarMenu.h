// The context menu of the host list, as data: built for the rows it is opened on, each item
// holding the values its action needs from that moment.
#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <functional>

class HostStore;
class QPoint;
class QWidget;
class SidebarActions;

struct SidebarMenuEntry {
    QString title;                // empty for a separator
    bool destructive = false;     // removes records
    std::function<void()> action; // unset for a separator

    bool isSeparator() const { return title.isEmpty(); }
};

// The menu for a set of row identifiers (empty: opened where there is no row).
// `dialogParent` parents the delete confirmation.
QList<SidebarMenuEntry> sidebarMenu(HostStore& store, SidebarActions& actions,
                                    const QSet<QString>& identifiers,
                                    QWidget* dialogParent = nullptr);

// Shows the entries as a popup menu at a global position and runs the chosen one after the
// menu has closed.
void execMenu(const QList<SidebarMenuEntry>& entries, const QPoint& globalPosition,
              QWidget* parent);
