#include "SingleInstance.h"

#include "Models/RegularFile.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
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

QString SingleInstance::socketName(const QString& hostsFile) {
    // The same folder reached by another path is the same hosts file.
    const QFileInfo file(hostsFile);
    const QString folder = QFileInfo(file.absolutePath()).canonicalFilePath();
    const QString canonical =
        (folder.isEmpty() ? file.absolutePath() : folder) + u'/' + file.fileName();
    const QByteArray digest =
        QCryptographicHash::hash(QFile::encodeName(canonical), QCryptographicHash::Sha256);
    return QStringLiteral("kelvo-%1.socket").arg(QLatin1StringView(digest.toHex().left(16)));
}

SingleInstance::Outcome SingleInstance::claimOrHandOver(const QString& hostsFile, int patience) {
    if (hostsFile.isEmpty() || !RegularFile::makePrivateFolder(QFileInfo(hostsFile).absolutePath()))
        return Outcome::Unavailable;
    const QByteArray lockPath = QFile::encodeName(hostsFile + QStringLiteral(".lock"));
    // The kernel drops the lock with the process, so a crashed Kelvo never blocks a new one;
    // close-on-exec keeps the terminals' children from holding it on. In a folder that is
    // read-only an existing lock file still locks.
    lockFd_ = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd_ < 0)
        lockFd_ = ::open(lockPath.constData(), O_RDONLY | O_CLOEXEC);
    if (lockFd_ < 0)
        return Outcome::Unavailable;

    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    const QString socketPath =
        runtime.isEmpty() ? QString() : runtime + u'/' + socketName(hostsFile);
    const QDeadlineTimer deadline(patience);
    Outcome outcome = Outcome::NoAnswer;
    for (;;) {
        if (tryLock()) {
            if (!socketPath.isEmpty() && !listen(socketPath))
                qWarning("kelvo: cannot listen on %s: %s", qPrintable(socketPath),
                         qPrintable(server_->errorString()));
            return Outcome::Claimed;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            outcome = Outcome::Unavailable;
            break;
        }
        // Without a runtime folder the running Kelvo cannot be asked: it still owns the file.
        if (socketPath.isEmpty())
            break;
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
        // Each connection holds a descriptor: peers that connect and say nothing must not
        // use up those the terminals need.
        if (connections_ >= maxConnections) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        ++connections_;
        connect(socket, &QObject::destroyed, this, [this] { --connections_; });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequest(socket); });
        QTimer::singleShot(idleTimeoutMs, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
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
