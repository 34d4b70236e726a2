#include "Sessions/Session.h"

#include "Sessions/SessionLines.h"

#include <QDir>

std::shared_ptr<Session> Session::create(const QString& title, const Kind& kind) {
    return std::shared_ptr<Session>(new Session(title, kind));
}

Session::Session(const QString& title, const Kind& kind)
    : title_(title)
    , kind_(kind) {
    connect(&terminal_, &Terminal::finished, this, &Session::processTerminated);
    // The terminal has written why; end like a child without an exit code, so the tab can be
    // started again.
    connect(&terminal_, &Terminal::startFailed, this, [this] { processTerminated(std::nullopt); });
}

Session::~Session() = default;

void Session::start() {
    if (!state_.start())
        return;
    if (kind_.type == Kind::Type::Ssh)
        terminal_.feed(QByteArrayView(SessionLines::banner(commandLine())));
    const SessionCommand::Program program = SessionCommand::program(kind_);
    ProcessStart request;
    request.executable = program.executable;
    request.arguments = program.arguments;
    request.environment = SessionCommand::environment();
    request.argumentZero = program.argumentZero;
    request.workingDirectory = QDir::homePath();
    terminal_.start(request);
    Q_EMIT stateChanged();
}

void Session::end() {
    if (state_.end())
        terminal_.terminate();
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
    terminal_.feed(
        QByteArrayView(SessionLines::end(kind_.type == Kind::Type::Ssh, exitCode, closeTabKey_)));
    Q_EMIT stateChanged();
}
