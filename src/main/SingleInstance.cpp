#include "SingleInstance.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

const QByteArray raiseRequest = "raise\n";
const QByteArray raisedReply = "raised\n";
// Longer than any request: a peer sending more without a line end is not Kelvo.
constexpr qint64 longestLine = 64;

int remainingMs(const QDeadlineTimer& deadline) {
    return int(std::max<qint64>(deadline.remainingTime(), 1));
}

// True once the Kelvo behind the socket says it has raised its window.
bool askToRaise(const QString& socketPath, const QDeadlineTimer& deadline) {
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(remainingMs(deadline)))
        return false;
    socket.write(raiseRequest);
    if (!socket.waitForBytesWritten(remainingMs(deadline)))
        return false;
    QByteArray reply;
    while (!reply.contains('\n') && reply.size() < longestLine &&
           socket.waitForReadyRead(remainingMs(deadline)))
        reply += socket.read(longestLine);
    return reply == raisedReply;
}

} // namespace

SingleInstance::SingleInstance(QObject* parent)
    : QObject(parent) {}

SingleInstance::~SingleInstance() {
    // The socket goes first: once the lock is free a new Kelvo may already listen there.
    delete server_;
    if (lockFd_ >= 0)
        ::close(lockFd_);
}

SingleInstance::Outcome SingleInstance::claimOrHandOver(int patience) {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        return Outcome::Unavailable;
    const QString socketPath = folder + QStringLiteral("/kelvo.socket");
    const QDeadlineTimer deadline(patience);
    // The kernel drops the lock with the process, so a crashed Kelvo never blocks a new one;
    // close-on-exec keeps the terminals' children from holding it on.
    lockFd_ = ::open(QFile::encodeName(folder + QStringLiteral("/kelvo.lock")).constData(),
                     O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd_ < 0)
        return Outcome::Unavailable;
    Outcome outcome = Outcome::NoAnswer;
    for (;;) {
        if (tryLock()) {
            if (!listen(socketPath))
                qWarning("kelvo: cannot listen on %s: %s", qPrintable(socketPath),
                         qPrintable(server_->errorString()));
            return Outcome::Claimed;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            outcome = Outcome::Unavailable;
            break;
        }
        if (askToRaise(socketPath, deadline)) {
            outcome = Outcome::HandedOver;
            break;
        }
        if (deadline.hasExpired())
            break;
        // The holder may be between taking the lock and listening, or just ending.
        QThread::msleep(20);
    }
    ::close(lockFd_);
    lockFd_ = -1;
    return outcome;
}

bool SingleInstance::tryLock() {
    return ::flock(lockFd_, LOCK_EX | LOCK_NB) == 0;
}

bool SingleInstance::listen(const QString& socketPath) {
    // Whatever is left at the path belongs to a Kelvo that has ended: the lock was free.
    QLocalServer::removeServer(socketPath);
    server_ = new QLocalServer(this);
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
    return server_->listen(socketPath);
}

void SingleInstance::acceptConnections() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequest(socket); });
    }
}

void SingleInstance::readRequest(QLocalSocket* socket) {
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() >= longestLine)
            socket->abort();
        return;
    }
    if (socket->readLine(longestLine) == raiseRequest) {
        Q_EMIT raiseRequested();
        socket->write(raisedReply);
    }
    socket->disconnectFromServer();
}
