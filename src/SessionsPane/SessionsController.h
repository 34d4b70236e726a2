// The right-hand pane of the main window: the tab bar (one tab per open session and the
// new-terminal button), a separator, and the terminal container that shows the current
// session's view, or the empty state while no session is open.
//
// Holds the open sessions in tab order and the current one, and one terminal view per open
// session, made when it opens and deleted when it closes. While any session is open, one
// of them is current. A key monitor lets Return restart an ended session whose terminal has
// keyboard focus; every other key is swallowed there, except those with Ctrl or Alt.
#pragma once

#include <QHash>
#include <QList>
#include <QWidget>
#include <memory>

class NSHostingPlaceholder;
class QToolButton;
class Session;
class TabStrip;
class TerminalContainer;
class TerminalView;

class SessionsController : public QWidget {
    Q_OBJECT
public:
    explicit SessionsController(QWidget* parent = nullptr);
    // Sessions that outlive the pane keep their terminals; the views go with the pane.
    ~SessionsController() override;

    const QList<std::shared_ptr<Session>>& sessions() const { return sessions_; }
    std::shared_ptr<Session> current() const { return current_; }
    // The view of an open session's terminal; null for a session not open here.
    TerminalView* view(const Session& session) const;

    // Adds the session as the last tab, makes its view (themed, 800 × 500 until laid out, the
    // menu keys left to the menus) and lays it out, tells the session the key that closes its
    // tab, selects it, then starts it when asked (so the child's first terminal size is the
    // view's real one).
    void open(std::shared_ptr<Session> session, bool start);
    // An open session, or null for none: shows its view alone, marks its tab, gives the
    // view keyboard focus and reports the title ("澜栖" for none).
    void select(std::shared_ptr<Session> session);
    // The tab at the index, the last one past the end; nothing without tabs.
    void selectIndex(qint64 index);
    // The tab at that offset from the current one, wrapping around.
    void selectRelative(qint64 offset);
    // Ends the session (SIGTERM to a running child, without waiting) and removes its tab and
    // its view at once. A current tab is followed by the one to its right, else the new last one;
    // closing another tab leaves the selection, the focus and the title alone. Not open: nothing.
    void close(const std::shared_ptr<Session>& session);
    // Sets the terminal font of the font size preference on every open view, hidden too.
    void applyFont();

Q_SIGNALS:
    // The window title, at each selection.
    void titleChanged(const QString& title);
    // The new-terminal button was clicked.
    void newLocalTerminalRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void addTab(const std::shared_ptr<Session>& session);
    void updateTabs();
    bool swallowsKey(QObject* receiver, const QKeyEvent* key) const;

    QList<std::shared_ptr<Session>> sessions_;
    QHash<const Session*, TerminalView*> views_;
    std::shared_ptr<Session> current_;
    TabStrip* tabStrip_;
    QToolButton* newTerminalButton_;
    TerminalContainer* container_;
    NSHostingPlaceholder* placeholder_;
    QWidget* tabBar_;
};
