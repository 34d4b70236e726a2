#include "Sessions/Session.h"

#include "Models/ShellWords.h"
#include "Sessions/SessionLines.h"
#include "Sessions/Theme.h"

#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <pwd.h>
#include <unistd.h>

std::shared_ptr<Session> Session::create(const QString& title, const Kind& kind) {
    return std::shared_ptr<Session>(new Session(title, kind));
}

Session::Session(const QString& title, const Kind& kind)
    : title_(title)
    , kind_(kind)
    , view_(new SessionView) {
    // The font step fixes the columns and rows until the sessions pane lays the view out.
    view_->resize(800, 500);
    Theme::apply(view_);
    connect(view_, &TerminalView::processTerminated, this, &Session::processTerminated);
    // The engine has written why; end like a child without an exit code, so the tab can be
    // started again.
    connect(view_, &TerminalView::processStartFailed, this,
            [this] { processTerminated(std::nullopt); });
}

Session::~Session() {
    if (view_) {
        view_->disconnect(this);
        delete view_.data();
    }
}

void Session::start() {
    if (running_ || !view_)
        return;
    view_->ended = false;
    running_ = true;
    const QString home = QDir::homePath();
    if (kind_.type == Kind::Type::Ssh) {
        view_->feed(QByteArrayView(SessionLines::banner(commandLine())));
        view_->startProcess(QStringLiteral("/usr/bin/ssh"), kind_.args, environment(), std::nullopt,
                            home);
    } else {
        const QString shell = userShell();
        const QString argumentZero = QStringLiteral("-") + QFileInfo(shell).fileName();
        view_->startProcess(shell, {}, environment(), argumentZero, home);
    }
    if (const auto callback = onStateChange)
        callback();
}

QString Session::commandLine() const {
    if (kind_.type == Kind::Type::Local)
        return userShell();
    return shellCommandLine(QStringList{QStringLiteral("ssh")} + kind_.args);
}

QString Session::userShell() {
    if (qEnvironmentVariableIsSet("SHELL"))
        return qEnvironmentVariable("SHELL");
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_shell && *entry->pw_shell)
        return QFile::decodeName(entry->pw_shell);
    return QStringLiteral("/bin/sh");
}

QStringList Session::environment() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TERM"), QStringLiteral("xterm-256color"));
    environment.insert(QStringLiteral("COLORTERM"), QStringLiteral("truecolor"));
    if (!environment.contains(QStringLiteral("LANG")))
        environment.insert(QStringLiteral("LANG"), QStringLiteral("zh_CN.UTF-8"));
    environment.insert(QStringLiteral("TERM_PROGRAM"), QStringLiteral("Kelvo"));
    environment.insert(QStringLiteral("BASH_SILENCE_DEPRECATION_WARNING"), QStringLiteral("1"));
    return environment.toStringList();
}

void Session::processTerminated(std::optional<int> exitCode) {
    // One more turn of the main loop; the queued call keeps the session alive until it runs.
    QMetaObject::invokeMethod(
        this, [self = shared_from_this(), exitCode] { self->handleEnd(exitCode); },
        Qt::QueuedConnection);
}

void Session::handleEnd(std::optional<int> exitCode) {
    running_ = false;
    if (view_) {
        view_->ended = true;
        view_->feed(QByteArrayView(SessionLines::end(kind_.type == Kind::Type::Ssh, exitCode)));
    }
    if (const auto callback = onStateChange)
        callback();
}
