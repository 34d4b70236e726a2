/*
 * Keeps three collections in step: sessions_ in tab order, the tab strip's items in that same
 * order, and views_ with one view per open session. Opening adds to all three before anything is
 * selected, and closing removes from all three before the next selection, because select() and
 * updateTabs() look them up side by side. Every selection runs through select(), which shows one
 * view, marks the tabs and reports the title. An application-wide event filter takes the keys of
 * an ended current session so that Return restarts it.
 */
#include "SessionsPane/SessionsController.h"

#include "AppShell/Icons.h"
#include "AppShell/KeyBindings.h"
#include "Sessions/Session.h"
#include "SessionsPane/NSHostingPlaceholder.h"
#include "SessionsPane/TabItemView.h"
#include "SessionsPane/TabStrip.h"
#include "SessionsPane/TerminalContainer.h"
#include "SessionsPane/Theme.h"
#include "TerminalView/TerminalView.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

const QString NoSessionTitle = QStringLiteral("澜栖");

// Compares raw pointers, so a session is found by identity; -1 when it is absent.
qsizetype indexOf(const QList<std::shared_ptr<Session>>& sessions, const Session* session) {
    const auto found = std::find_if(sessions.begin(), sessions.end(),
                                    [session](const auto& s) { return s.get() == session; });
    return found == sessions.end() ? -1 : found - sessions.begin();
}

// The line between the tab bar and the terminals: one pixel of the text colour, faint like
// a system separator in light and dark themes.
class Hairline : public QWidget {
public:
    Hairline() { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override {
        // Read from the palette at each paint, so the line follows a theme change.
        QColor line = palette().color(QPalette::WindowText);
        line.setAlphaF(0.15f);
        QPainter(this).fillRect(rect(), line);
    }
};

} // namespace

SessionsController::SessionsController(QWidget* parent)
    : QWidget(parent)
    , tabStrip_(new TabStrip)
    , newTerminalButton_(new QToolButton)
    , container_(new TerminalContainer)
    , placeholder_(new NSHostingPlaceholder)
    , tabBar_(new QWidget) {
    tabBar_->setFixedHeight(34);

    const QIcon plus =
        Icons::symbol(QStringLiteral("plus"), palette().color(QPalette::PlaceholderText));
    // A missing icon stops the program, as the placeholder's does.
    if (plus.isNull())
        qFatal("the plus icon is missing from the resources");
    newTerminalButton_->setObjectName(QStringLiteral("newTerminalButton"));
    newTerminalButton_->setIcon(plus);
    newTerminalButton_->setAccessibleName(QStringLiteral("本地终端"));
    newTerminalButton_->setToolTip(QStringLiteral("新建本地终端 ") +
                                   KeyBindings::text(KeyBindings::Command::NewLocalTerminal));
    newTerminalButton_->setAutoRaise(true);
    // No focus, so a click leaves keyboard focus on the current terminal view.
    newTerminalButton_->setFocusPolicy(Qt::NoFocus);
    newTerminalButton_->setFixedWidth(24);
    connect(newTerminalButton_, &QToolButton::clicked, this,
            &SessionsController::newLocalTerminalRequested);

    auto* barLayout = new QHBoxLayout(tabBar_);
    barLayout->setContentsMargins(6, 0, 8, 0);
    barLayout->setSpacing(0);
    barLayout->addWidget(tabStrip_);
    barLayout->addSpacing(4);
    barLayout->addWidget(newTerminalButton_, 0, Qt::AlignVCenter);
    // The stretch takes the spare width, so the button sits right after the last tab rather than
    // at the bar's right edge.
    barLayout->addStretch(1);

    auto* separator = new Hairline;
    separator->setObjectName(QStringLiteral("tabBarSeparator"));

    container_->setCentred(placeholder_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tabBar_);
    layout->addWidget(separator);
    layout->addWidget(container_, 1);

    // Installed on the application, so key events reach eventFilter() before the focused view sees
    // them; removed again in the destructor.
    qApp->installEventFilter(this);
}

SessionsController::~SessionsController() {
    qApp->removeEventFilter(this);
    // Before the sessions this pane holds go, and their terminals with them.
    qDeleteAll(views_);
}

// Null for a session that is not in views_.
TerminalView* SessionsController::view(const Session& session) const {
    return views_.value(&session);
}

void SessionsController::open(std::shared_ptr<Session> session, bool start) {
    sessions_.append(session);
    // The tab is added right after the session is appended, so the strip's items keep the order
    // and count of sessions_.
    addTab(session);
    session->setCloseTabKey(KeyBindings::text(KeyBindings::Command::CloseTab));
    auto* view = new TerminalView(session->terminal());
    // The font step fixes the columns and rows until the container lays the view out.
    view->resize(800, 500);
    Theme::apply(view);
    view->setMenuKeys(KeyBindings::menuKeys());
    // Inserted before select(), which hides the view of every open session and expects one for
    // each.
    views_.insert(session.get(), view);
    container_->addView(view);
    select(session);
    if (start)
        session->start();
}

void SessionsController::select(std::shared_ptr<Session> session) {
    // A session that is not open is ignored; null is allowed and selects nothing.
    if (session && indexOf(sessions_, session.get()) < 0)
        return;
    current_ = std::move(session);
    // Every other view is hidden, so at most the current one shows.
    for (const auto& open : std::as_const(sessions_)) {
        if (open != current_)
            views_.value(open.get())->hide();
    }
    TerminalView* view = current_ ? views_.value(current_.get()) : nullptr;
    if (view)
        view->show();
    placeholder_->setVisible(!current_);
    updateTabs();
    if (view)
        view->setFocus(Qt::OtherFocusReason);
    Q_EMIT titleChanged(current_ ? current_->title() : NoSessionTitle);
}

void SessionsController::selectIndex(qint64 index) {
    if (sessions_.isEmpty())
        return;
    // Out-of-range indexes clamp: with three tabs, -5 selects the first and 10 the last.
    select(sessions_.at(std::clamp<qint64>(index, 0, sessions_.size() - 1)));
}

void SessionsController::selectRelative(qint64 offset) {
    if (!current_)
        return;
    const qint64 index = indexOf(sessions_, current_.get());
    if (index < 0)
        return;
    const qint64 count = sessions_.size();
    // Reduced modulo count twice to stay non-negative: index 0, offset -1, three tabs gives (0 +
    // -1) % 3 = -1, then (-1 + 3) % 3 = 2, the last tab. Taking offset % count first keeps the sum
    // small for any offset.
    select(sessions_.at(((index + offset % count) % count + count) % count));
}

void SessionsController::close(const std::shared_ptr<Session>& session) {
    // A null or unknown session gives -1 and nothing happens.
    const qsizetype index = session ? indexOf(sessions_, session.get()) : -1;
    if (index < 0)
        return;
    // Kept alive to the end of this call: the caller's reference may be a tab item's.
    const std::shared_ptr<Session> closing = sessions_.at(index);
    // Ended before its view is deleted; end() signals a running child and returns without waiting.
    closing->end();
    delete views_.take(closing.get());
    sessions_.removeAt(index);
    // Removed at the same index, since the strip's items follow sessions_; the strip hides the
    // item now and deletes it later.
    tabStrip_->removeItem(tabStrip_->items().at(index));
    if (closing != current_) {
        // Another tab closed: only the tab marks and the strip's scroll need updating.
        updateTabs();
        return;
    }
    // Closing the current second of three tabs selects index min(1, 1), the tab that was to its
    // right; closing the current third selects index 1, the new last one.
    if (sessions_.isEmpty())
        select(nullptr);
    else
        select(sessions_.at(std::min<qsizetype>(index, sessions_.size() - 1)));
}

void SessionsController::applyFont() {
    // Theme::terminalFont() is asked afresh for each view.
    for (TerminalView* view : std::as_const(views_))
        view->setTerminalFont(Theme::terminalFont());
}

void SessionsController::addTab(const std::shared_ptr<Session>& session) {
    auto* item = new TabItemView(session);
    // Each lambda reads the item's session at the click and goes through select() or close() like
    // any other caller.
    connect(item, &TabItemView::selectRequested, this, [this, item] { select(item->session()); });
    connect(item, &TabItemView::closeRequested, this, [this, item] { close(item->session()); });
    tabStrip_->addItem(item);
}

// The strip's items stand in the order of sessions_.
void SessionsController::updateTabs() {
    // Relies on one item per session, in the order of sessions_.
    const QList<QWidget*>& items = tabStrip_->items();
    QWidget* currentItem = nullptr;
    for (qsizetype i = 0; i < items.size(); ++i) {
        // Without a current session no tab is marked and currentItem stays null.
        const bool selected = current_ && sessions_.at(i) == current_;
        static_cast<TabItemView*>(items.at(i))->setSelected(selected);
        if (selected)
            currentItem = items.at(i);
    }
    // The strip's width follows its tabs now rather than at the next event-loop turn.
    tabBar_->layout()->activate();
    tabStrip_->setCurrent(currentItem);
}

bool SessionsController::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses and shortcut overrides are looked at; every other event passes on.
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (!swallowsKey(watched, key))
        return false;
    if (event->type() == QEvent::ShortcutOverride) {
        // Claimed so that no shortcut fires; the key press that follows is handled below.
        event->accept();
        return true;
    }
    // Return or Enter restarts the current session, which swallowsKey() has already shown to exist
    // and be ended; any other key is consumed without effect.
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        current_->start();
    return true;
}

bool SessionsController::swallowsKey(QObject* receiver, const QKeyEvent* key) const {
    // Only in the Ended phase: a session that is ending still counts as running, and one never
    // started is not ended, so their keys go on as usual.
    if (!current_ || current_->running() || !current_->ended())
        return false;
    // Only for widgets in this pane's window, so other windows keep their keys.
    if (!receiver->isWidgetType() || static_cast<QWidget*>(receiver)->window() != window())
        return false;
    // Keys with Ctrl or Alt pass, so shortcuts using them still fire.
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    // And only while the current session's view holds keyboard focus.
    return QApplication::focusWidget() == views_.value(current_.get());
}
