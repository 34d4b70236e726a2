/*
 * Turns the model's row identifiers into selections and activation requests for the host list.
 * Identifiers always come from the model's RowIdRole, so headers, whose identifier is empty, never
 * enter a set. mousePressEvent records the selection before a plain click on a selected row lets
 * the base view change it, and mouseDoubleClickEvent puts that record back before emitting
 * rowsActivated. Return or Enter emits the same signal for the current selection. selectIds works
 * only when the model is a HostListModel.
 */
#include "Sidebar/HostListView.h"

#include "Sidebar/HostListModel.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace {

// Empty for a header row and for an invalid index, such as a press below the last row.
QString idOf(const QModelIndex& index) {
    return index.data(HostListModel::RowIdRole).toString();
}

} // namespace

HostListView::HostListView(QWidget* parent)
    : QListView(parent) {
    // Shift and Ctrl clicks build the multi-row selection that idsConcerning and Return act on.
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setFrameShape(QFrame::NoFrame);
    // A sidebar sits on the window's colour, not on the white of an editable list.
    viewport()->setBackgroundRole(QPalette::Window);
    // Without edit triggers a double-click reaches mouseDoubleClickEvent as activation and never
    // opens an editor.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

QSet<QString> HostListView::selectedIds() const {
    QSet<QString> ids;
    // A view with no model has no selection model, so nothing counts as selected.
    if (!selectionModel())
        return ids;
    for (const QModelIndex& index : selectionModel()->selectedRows()) {
        const QString id = idOf(index);
        if (!id.isEmpty())
            ids.insert(id);
    }
    return ids;
}

QSet<QString> HostListView::idsConcerning(const QModelIndex& row) const {
    const QString id = idOf(row);
    if (id.isEmpty())
        return {};
    // A right-click on one of three selected rows concerns all three; on an unselected row, only
    // that row.
    if (selectionModel() && selectionModel()->isSelected(row))
        return selectedIds();
    return {id};
}

void HostListView::selectIds(const QSet<QString>& identifiers) {
    auto* rows = qobject_cast<HostListModel*>(model());
    // rowOf exists only on HostListModel, so any other model leaves the selection untouched.
    if (!rows || !selectionModel())
        return;
    QList<int> selectedRows;
    for (const QString& id : identifiers) {
        const int row = rows->rowOf(id);
        // Identifiers hidden by the query have no row and are dropped, so only shown rows get
        // selected.
        if (row >= 0)
            selectedRows.append(row);
    }
    // One range per run of adjacent rows: a range per row makes a large selection slow.
    std::sort(selectedRows.begin(), selectedRows.end());
    QItemSelection selection;
    // Sorted rows 2, 3, 4, 7 give two ranges: rows 2 to 4, and row 7 alone.
    for (qsizetype i = 0; i < selectedRows.size();) {
        qsizetype end = i + 1;
        while (end < selectedRows.size() && selectedRows[end] == selectedRows[end - 1] + 1)
            ++end;
        selection.append(
            QItemSelectionRange(rows->index(selectedRows[i]), rows->index(selectedRows[end - 1])));
        i = end;
    }
    // ClearAndSelect replaces the old selection, so an empty set clears it.
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

void HostListView::mousePressEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    // Presses with modifiers change the selection themselves, so only a plain left press on a
    // selected row is recorded.
    const bool plainPressOnSelection = event->button() == Qt::LeftButton &&
                                       event->modifiers() == Qt::NoModifier && selectionModel() &&
                                       selectionModel()->isSelected(index);
    // Any other press clears the record, so a later double-click cannot restore a stale selection.
    selectionAtPress_ = plainPressOnSelection ? selectedIds() : QSet<QString>();
    QListView::mousePressEvent(event);
}

void HostListView::mouseDoubleClickEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    const QString id = idOf(index);
    // Other buttons, and double-clicks on headers or empty space, keep the base view's behaviour.
    if (event->button() != Qt::LeftButton || id.isEmpty()) {
        QListView::mouseDoubleClickEvent(event);
        return;
    }
    // By now the first click of the double-click has changed the selection, so the recorded one is
    // restored when it held this row.
    if (selectionAtPress_.contains(id))
        selectIds(selectionAtPress_);
    selectionAtPress_.clear();
    Q_EMIT rowsActivated(idsConcerning(index));
}

void HostListView::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Keypad Enter carries KeypadModifier, so masking it lets both keys count; Shift+Return and
    // the like go to the base view.
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        const QSet<QString> ids = selectedIds();
        if (!ids.isEmpty())
            Q_EMIT rowsActivated(ids);
        // Return is consumed even with nothing selected.
        return;
    }
    QListView::keyPressEvent(event);
}
