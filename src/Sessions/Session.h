// The connection behind one tab: one child at a time (ssh or the login shell) in its terminal,
// and the one owner of the session's state. QtCore only: a view, if any, is the terminal's
// front end and belongs to whoever shows the session.
//
// Sessions are shared: the sessions pane, the tab items and a pending end handling each
// hold one, so a session lives while any of them needs it.
#pragma once

#include "Sessions/SessionCommand.h"
#include "Sessions/SessionState.h"
#include "Terminal/Terminal.h"

#include <QObject>
#include <QString>
#include <memory>
#include <optional>

class Session : public QObject, public std::enable_shared_from_this<Session> {
    Q_OBJECT
public:
    using Kind = SessionKind;

    static std::shared_ptr<Session> create(const QString& title, const Kind& kind);
    // A running child is ended without waiting, as the terminal's is.
    ~Session() override;

    const QString& title() const { return title_; }
    const Kind& kind() const { return kind_; }
    Terminal* terminal() { return &terminal_; }
    const Terminal* terminal() const { return &terminal_; }

    // The key that closes the session's tab, as the end line names it; set by whoever shows
    // the session in a tab. Empty until then.
    void setCloseTabKey(const QString& keyText) { closeTabKey_ = keyText; }

    const SessionState& state() const { return state_; }
    bool running() const { return state_.running(); }
    bool ended() const { return state_.ended(); }

    // Starts the child; does nothing while running.
    void start();
    // Closing the tab, disconnecting or quitting: marks the session ended at once and asks a
    // running child to end (SIGTERM), without waiting. The child's end is then handled as
    // usual: it clears running and writes the end line.
    void end();

    // "ssh" and the quoted arguments, or the shell path for a local session.
    QString commandLine() const;

Q_SIGNALS:
    // After each start and after each end handling; not when end() only marks the session.
    void stateChanged();

private:
    Session(const QString& title, const Kind& kind);
    void processTerminated(std::optional<int> exitCode);
    void handleEnd(std::optional<int> exitCode);

    const QString title_;
    const Kind kind_;
    QString closeTabKey_;
    Terminal terminal_;
    SessionState state_;
};
