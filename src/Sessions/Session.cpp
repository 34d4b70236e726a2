#include "Sessions/Session.h"

#include "AppShell/KeyBindings.h"
#include "Sessions/SessionLines.h"
#include "Sessions/Theme.h"

#include <QDir>

std::shared_ptr<Session> Session::create(const QString& title, const Kind& kind) {
    return std::shared_ptr<Session>(new Session(title, kind));
}

Session::Session(const QString& title, const Kind& kind)
    : title_(title)
    , kind_(kind)
    , view_(new TerminalView) {
    // The font step fixes the columns and rows until the sessions pane lays the view out.
    view_->resize(800, 500);
    Theme::apply(view_);
    view_->setMenuKeys(KeyBindings::menuKeys());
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
    if (!view_ || !state_.start())
        return;
    if (kind_.type == Kind::Type::Ssh)
        view_->feed(QByteArrayView(SessionLines::banner(commandLine())));
    const SessionCommand::Program program = SessionCommand::program(kind_);
    view_->startProcess(program.executable, program.arguments, SessionCommand::environment(),
                        program.argumentZero, QDir::homePath());
    Q_EMIT stateChanged();
}

void Session::end() {
    if (state_.end() && view_)
        view_->terminateProcess();
}

QString Session::commandLine() const {
    return SessionCommand::commandLine(kind_);
}

void Session::processTerminated(std::optional<int> exitCode) {
    // One more turn of the main loop; the queued call keeps the session alive until it runs.
    QMetaObject::invokeMethod(
        this, [self = shared_from_this(), exitCode] { self->handleEnd(exitCode); },
        Qt::QueuedConnection);
}

void Session::handleEnd(std::optional<int> exitCode) {
    state_.childEnded(exitCode);
    if (view_)
        view_->feed(QByteArrayView(SessionLines::end(kind_.type == Kind::Type::Ssh, exitCode)));
    Q_EMIT stateChanged();
}
