/*
 * Assembles the host list pane and keeps it consistent across store reloads and search changes.
 * The model is rebuilt on every store change or query change, so the view keeps its own record of
 * the selected row ids and the current row id, and puts them back after each rebuild. The
 * `restoring_` flag marks those rebuilds so that the selection signals they fire do not overwrite
 * the record. A store change also keeps the top visible row in place, and both paths then refresh
 * the bottom bar's count or the overlays for an empty store or a search with no match.
 */
#include "Sidebar/SidebarView.h"

#include "Models/BlankTrimming.h"
#include "Models/HostStore.h"
#include "Sidebar/BottomBar.h"
#include "Sidebar/HostActions.h"
#include "Sidebar/HostListModel.h"
#include "Sidebar/HostListView.h"
#include "Sidebar/HostRowDelegate.h"
#include "Sidebar/HostSearch.h"
#include "Sidebar/SearchField.h"
#include "Sidebar/SearchStrip.h"
#include "Sidebar/SidebarActions.h"
#include "Sidebar/SidebarStyle.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// Plain text keeps a host name or query from being read as rich text; the dimmed colour comes from
// the label's own palette.
QLabel* secondaryLabel(const QString& text, const QFont& font) {
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, SidebarStyle::secondary(palette));
    label->setPalette(palette);
    return label;
}

} // namespace

// `noMatchOverlay_` starts with no text; `updateOverlay` fills it in only when it is shown.
SidebarView::SidebarView(HostStore& store, SidebarActions& actions, QWidget* parent)
    : QWidget(parent)
    , store_(store)
    , actions_(actions)
    , model_(new HostListModel(store, this))
    , search_(new SearchStrip)
    , list_(new HostListView)
    , emptyOverlay_(new QWidget)
    , noMatchOverlay_(secondaryLabel({}, SidebarStyle::callout(font())))
    , bottomBar_(new BottomBar) {
    list_->setObjectName(QStringLiteral("hostList"));
    list_->setModel(model_);
    // Parented to the list so it is deleted with it, since `setItemDelegate` takes no ownership.
    list_->setItemDelegate(new HostRowDelegate(list_));

    emptyOverlay_->setObjectName(QStringLiteral("emptyOverlay"));
    auto* emptyStack = new QVBoxLayout(emptyOverlay_);
    emptyStack->setContentsMargins(0, 0, 0, 0);
    emptyStack->setSpacing(6);
    emptyStack->addWidget(secondaryLabel(QStringLiteral("还没有主机"), font()), 0,
                          Qt::AlignHCenter);
    auto* addButton = new QPushButton(QStringLiteral("添加主机"));
    addButton->setObjectName(QStringLiteral("emptyAddHostButton"));
    emptyStack->addWidget(addButton, 0, Qt::AlignHCenter);

    noMatchOverlay_->setObjectName(QStringLiteral("noMatchOverlay"));
    noMatchOverlay_->setWordWrap(true);
    // A long query wraps inside the list instead of widening the pane; a hint that fits the
    // list's width (inset like the search field) stays on one line.
    noMatchOverlay_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    noMatchOverlay_->setContentsMargins(10, 0, 10, 0);
    // Clicks pass through the hint to the list beneath it in the same grid cell.
    noMatchOverlay_->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto* listArea = new QGridLayout;
    listArea->setContentsMargins(0, 0, 0, 0);
    listArea->addWidget(list_, 0, 0);
    listArea->addWidget(emptyOverlay_, 0, 0, Qt::AlignCenter);
    // All three widgets share cell 0,0, so the overlays sit on top of the list. The hint is
    // aligned only vertically, so it keeps the full width and wraps.
    listArea->addWidget(noMatchOverlay_, 0, 0, Qt::AlignVCenter);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(search_);
    column->addLayout(listArea, 1);
    column->addWidget(bottomBar_);

    connect(&store_, &HostStore::changed, this, &SidebarView::storeChanged);
    connect(&actions_, &SidebarActions::focusSearchChanged, this,
            [this] { search_->field()->setFocus(Qt::ShortcutFocusReason); });
    connect(search_->field(), &QLineEdit::textChanged, this, &SidebarView::queryChanged);
    connect(search_, &SearchStrip::submitted, this, &SidebarView::submitSearch);
    connect(list_, &HostListView::rowsActivated, this, &SidebarView::connectRows);
    connect(list_, &QWidget::customContextMenuRequested, this, &SidebarView::showContextMenu);
    connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &SidebarView::userSelectionChanged);
    // Only user moves update `currentId_`; `restoreSelection` sets the current index while
    // `restoring_` is true.
    connect(list_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (!restoring_)
                    currentId_ = current.data(HostListModel::RowIdRole).toString();
            });
    connect(addButton, &QPushButton::clicked, this, [this] { Q_EMIT actions_.edit(std::nullopt); });
    connect(bottomBar_, &BottomBar::addRequested, this,
            [this] { Q_EMIT actions_.edit(std::nullopt); });
    connect(bottomBar_, &BottomBar::reloadRequested, this, [this] { store_.reloadConfig(); });

    // The count is of the whole store, both lists, regardless of the search.
    bottomBar_->setCount(store_.hosts().size() + store_.configHosts().size());
    updateOverlay();
}

SidebarView::~SidebarView() = default;

QString SidebarView::query() const {
    return search_->field()->text();
}

void SidebarView::setQuery(const QString& query) {
    search_->field()->setText(query);
}

QList<HostEntry> SidebarView::filteredHosts() const {
    return model_->filteredHosts();
}

QList<ConfigHost> SidebarView::filteredConfig() const {
    return model_->filteredConfig();
}

QStringList SidebarView::groupNames() const {
    return model_->groupNames();
}

void SidebarView::submitSearch() {
    const qsizetype matches = model_->filteredCount();
    if (matches == 1) {
        // Copied first: a receiver may change the store, and with it the model.
        const QList<HostEntry> hosts = model_->filteredHosts();
        const QList<ConfigHost> configs = model_->filteredConfig();
        if (!hosts.isEmpty())
            Q_EMIT actions_.connectHost(hosts.first());
        else
            Q_EMIT actions_.connectConfig(configs.first());
        // Clearing the text fires `textChanged`, so `queryChanged` refilters and refreshes the
        // overlays.
        setQuery({});
    } else if (matches == 0) {
        // A query that is only blanks trims to empty and submits nothing.
        const QString target = trimBlanks(query());
        if (target.isEmpty())
            return;
        Q_EMIT actions_.quickConnect(target);
        setQuery({});
    }
}

void SidebarView::connectRows(const QSet<QString>& identifiers) {
    HostActions::connectRows(store_, actions_, identifiers);
}

QList<SidebarMenuEntry> SidebarView::menu(const QSet<QString>& identifiers) {
    return sidebarMenu(store_, actions_, identifiers, window());
}

void SidebarView::confirmDelete(const QList<HostEntry>& hosts) {
    HostActions::confirmDelete(store_, hosts, window());
}

void SidebarView::storeChanged() {
    // Keep the row at the top of the viewport where it was, if it still exists.
    QString anchorId;
    int anchorOffset = 0;
    // Walks down the viewport row by row and stops at the first row with a non-empty id; rows
    // whose id is empty are stepped over by jumping below their rectangle.
    for (int y = 0; y < list_->viewport()->height() && anchorId.isEmpty();) {
        const QModelIndex index = list_->indexAt(QPoint(0, y));
        if (!index.isValid())
            break;
        const QRect rect = list_->visualRect(index);
        anchorId = index.data(HostListModel::RowIdRole).toString();
        // Negative when the anchor row is partly scrolled above the viewport.
        anchorOffset = rect.top();
        y = rect.bottom() + 1;
    }

    // A model reset must not read as the user clearing the selection.
    restoring_ = true;
    // `restoring_` stays true through the reset and `restoreSelection`, which clears it at its
    // end.
    model_->reload();
    restoreSelection();
    const int anchorRow = anchorId.isEmpty() ? -1 : model_->rowOf(anchorId);
    if (anchorRow >= 0) {
        const QRect rect = list_->visualRect(model_->index(anchorRow));
        QScrollBar* bar = list_->verticalScrollBar();
        // If the anchor was at top 5 and sits at 45 after the reload, the bar moves down by 40 so
        // it is back at 5.
        bar->setValue(bar->value() + rect.top() - anchorOffset);
    }
    bottomBar_->setCount(store_.hosts().size() + store_.configHosts().size());
    updateOverlay();
}

void SidebarView::queryChanged(const QString& query) {
    // Set before filtering, because rows dropping out of the model also fire selection changes.
    restoring_ = true;
    model_->setQuery(query);
    restoreSelection();
    // Each keystroke starts the filtered list from its top, unlike a store change, which keeps the
    // anchor row.
    list_->scrollToTop();
    updateOverlay();
}

void SidebarView::restoreSelection() {
    restoring_ = true;
    list_->selectIds(selection_);
    const int current = currentId_.isEmpty() ? -1 : model_->rowOf(currentId_);
    if (current >= 0)
        list_->selectionModel()->setCurrentIndex(model_->index(current),
                                                 QItemSelectionModel::NoUpdate);
    // The only place `restoring_` is cleared; both `storeChanged` and `queryChanged` depend on
    // this call to reset it.
    restoring_ = false;
}

void SidebarView::userSelectionChanged() {
    // `selection_` is replaced only by selections the user makes, so ids that the search hides are
    // still in it when the search clears.
    if (!restoring_)
        selection_ = list_->selectedIds();
}

void SidebarView::showContextMenu(const QPoint& position) {
    const QSet<QString> identifiers = list_->idsConcerning(list_->indexAt(position));
    // The position arrives in viewport coordinates, hence the mapping through the viewport; the
    // menu is parented to this view, while confirmations are parented to the window.
    execMenu(menu(identifiers), list_->viewport()->mapToGlobal(position), this);
}

void SidebarView::updateOverlay() {
    // At most one overlay shows: the empty one when both lists are empty, otherwise the hint when
    // the search leaves no row. The hint appends the query as typed, untrimmed.
    const bool storeEmpty = store_.hosts().isEmpty() && store_.configHosts().isEmpty();
    const bool noMatch = !storeEmpty && model_->filteredCount() == 0;
    emptyOverlay_->setVisible(storeEmpty);
    noMatchOverlay_->setVisible(noMatch);
    if (noMatch)
        noMatchOverlay_->setText(QStringLiteral("回车直连 ") + query());
}
