// The connection behind one tab: one child at a time (ssh or the login shell) in its view.
//
// Sessions are shared: the sessions pane, the tab items and a pending end handling each
// hold one, so a session lives while any of them needs it.
#pragma once

#include "Sessions/SessionView.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class Session : public QObject, public std::enable_shared_from_this<Session> {
    Q_OBJECT
public:
    struct Kind {
        enum class Type { Ssh, Local };
        Type type = Type::Local;
        QStringList args; // ssh arguments without the program name

        static Kind ssh(QStringList args) { return {Type::Ssh, std::move(args)}; }
        static Kind local() { return {Type::Local, {}}; }
        bool operator==(const Kind&) const = default;
    };

    static std::shared_ptr<Session> create(const QString& title, const Kind& kind);
    ~Session() override;

    const QString& title() const { return title_; }
    const Kind& kind() const { return kind_; }
    SessionView* view() const { return view_; }
    bool running() const { return running_; }

    // Called after each start and after each end handling.
    std::function<void()> onStateChange;

    // Starts the child; does nothing while running.
    void start();

    // "ssh" and the quoted arguments, or the shell path for a local session.
    QString commandLine() const;

    // SHELL when present (even empty), else the password database's shell, else "/bin/sh".
    static QString userShell();

    // Kelvo's environment with TERM, COLORTERM, LANG (only when absent), TERM_PROGRAM and
    // BASH_SILENCE_DEPRECATION_WARNING set, as NAME=value texts.
    static QStringList environment();

private:
    Session(const QString& title, const Kind& kind);
    void processTerminated(std::optional<int> exitCode);
    void handleEnd(std::optional<int> exitCode);

    const QString title_;
    const Kind kind_;
    QPointer<SessionView> view_;
    bool running_ = false;
};
