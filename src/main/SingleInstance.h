// One Kelvo per hosts file, so that two processes never overwrite each other's saved hosts.
// The Kelvo of a hosts file holds a lock beside it, whatever the runtime folder; it also
// listens on a local socket in the user's runtime folder, through which a Kelvo started
// later for the same file asks it to raise its window and steps aside. The socket is only
// that convenience: without it the lock still keeps the second Kelvo out.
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
        NoAnswer,    // a Kelvo holds the lock but did not answer, or cannot be reached
        Unavailable, // no lock to be had (no folder for the hosts file): run without the guard
    };

    // At most this many hand-over connections are open at once; each is dropped when it
    // has not completed its request within idleTimeoutMs.
    static constexpr int maxConnections = 8;
    static constexpr int idleTimeoutMs = 2000;

    explicit SingleInstance(QObject* parent = nullptr);
    ~SingleInstance() override;

    // Takes the lock "<hostsFile>.lock" (creating the file's folder, private, when missing),
    // or hands over to the Kelvo holding it, waiting up to `patience` ms for it to answer.
    // A socket left behind by a Kelvo that ended without cleaning up is replaced.
    Outcome claimOrHandOver(const QString& hostsFile, int patience = 10000);

    // The name of the hand-over socket of the Kelvo of `hostsFile` inside the runtime folder:
    // one per hosts file, so that a Kelvo of other data is another Kelvo.
    static QString socketName(const QString& hostsFile);

Q_SIGNALS:
    // Another Kelvo of this hosts file was started and is stepping aside.
    void raiseRequested();

private:
    bool tryLock();
    bool listen(const QString& socketPath);
    void acceptConnections();
    void readRequest(QLocalSocket* socket);

    int lockFd_ = -1;
    QLocalServer* server_ = nullptr;
    int connections_ = 0;
};
