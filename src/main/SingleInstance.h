// One Kelvo per user, so that two processes never overwrite each other's saved hosts. The
// first Kelvo holds a lock in the user's runtime folder and listens on a local socket beside
// it; a Kelvo started later asks that one to raise its window and steps aside.
#pragma once

#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Outcome {
        Claimed,     // this process is the one Kelvo; raiseRequested() reports later starts
        HandedOver,  // the running Kelvo raised its window; this process should end
        NoAnswer,    // a Kelvo holds the lock but did not answer in time
        Unavailable, // no runtime folder or no lock to be had: run without the guard
    };

    explicit SingleInstance(QObject* parent = nullptr);
    ~SingleInstance() override;

    // Takes the lock in the user's runtime folder (XDG_RUNTIME_DIR, else Qt's private
    // fallback), or hands over to the Kelvo holding it, waiting up to `patience` ms for it to
    // answer. A socket left behind by a Kelvo that ended without cleaning up is replaced.
    Outcome claimOrHandOver(int patience = 10000);

Q_SIGNALS:
    // Another Kelvo of this user was started and is stepping aside.
    void raiseRequested();

private:
    bool tryLock();
    bool listen(const QString& socketPath);
    void acceptConnections();
    void readRequest(QLocalSocket* socket);

    int lockFd_ = -1;
    QLocalServer* server_ = nullptr;
};
