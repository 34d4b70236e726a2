// The list widget of the host list: multiple selection, and a primary action (double-click,
// Return) that acts on the rows concerned.
#pragma once

#include <QListView>
#include <QSet>
#include <QString>

class HostListView : public QListView {
    Q_OBJECT
public:
    explicit HostListView(QWidget* parent = nullptr);

    // Identifiers of the selected rows that are shown.
    QSet<QString> selectedIds() const;
    // The rows an action on `row` concerns: the whole selection when the row is selected,
    // else the row alone; none for a header or an invalid index.
    QSet<QString> idsConcerning(const QModelIndex& row) const;
    // Selects exactly the shown rows among these identifiers.
    void selectIds(const QSet<QString>& identifiers);

Q_SIGNALS:
    void rowsActivated(const QSet<QString>& identifiers);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // A plain click on a selected row narrows the selection to that row when the button is
    // released; a double-click on it still means the selection as it was before.
    QSet<QString> selectionAtPress_;
};
