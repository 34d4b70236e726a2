// A real OpenSSH server on a free loopback port, for end-to-end tests.
//
// Everything it needs (host key, client key, authorized keys, both configurations, the
// known-hosts file) lives in its own temporary folder; it is stopped when destroyed.
// It listens on 127.0.0.1 and 127.0.0.2 so a test can jump from one to the other.
#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kelvo::test {

class SshTestServer {
public:
    // Empty when the server is running; otherwise why it could not start.
    QString start() {
        // Every early return leaves no server process running and gives the reason as text.
        if (!QFile::exists(QStringLiteral("/usr/sbin/sshd")))
            return QStringLiteral("/usr/sbin/sshd is not installed");
        if (!dir_.isValid())
            return QStringLiteral("no temporary folder");
        // sshd running as root insists on its privilege-separation folder.
        if (geteuid() == 0)
            QDir().mkpath(QStringLiteral("/run/sshd"));
        const QString root = dir_.path();
        for (const char* key : {"host_key", "client_key"}) {
            // Keys get an empty passphrase because the client configuration sets BatchMode, which
            // rules out prompting for one.
            if (QProcess::execute(QStringLiteral("ssh-keygen"),
                                  {"-q", "-t", "ed25519", "-N", "", "-f", root + '/' + key}) != 0)
                return QStringLiteral("ssh-keygen failed");
        }
        // Only the client's public key is authorized.
        QFile::copy(root + "/client_key.pub", root + "/authorized_keys");
        port_ = freePort();
        // Both loopback addresses share the one port. StrictModes is off so sshd accepts keys and
        // folders in the temporary location whatever their permissions. Only key logins are
        // allowed, root included.
        write("sshd_config",
              QStringLiteral("Port %1\nListenAddress 127.0.0.1\nListenAddress "
                             "127.0.0.2\nHostKey %2/host_key\nPidFile %2/sshd.pid\n"
                             "AuthorizedKeysFile %2/authorized_keys\nStrictModes no\n"
                             "PasswordAuthentication no\nKbdInteractiveAuthentication "
                             "no\nUsePAM no\nPermitRootLogin prohibit-password\n"
                             "LogLevel ERROR\n")
                  .arg(port_)
                  .arg(root));
        // accept-new records the server key on first contact in this folder's known_hosts.
        // IdentitiesOnly limits the client to client_key.
        write("ssh_config", QStringLiteral("Host *\n  UserKnownHostsFile %1/known_hosts\n"
                                           "  StrictHostKeyChecking accept-new\n  IdentityFile "
                                           "%1/client_key\n  IdentitiesOnly yes\n  BatchMode yes\n")
                                .arg(root));
        server_.setProcessChannelMode(QProcess::MergedChannels);
        // -D keeps sshd in the foreground so QProcess can track it. -e sends its log to stderr,
        // which merged channels let readAll return if sshd exits.
        server_.start(QStringLiteral("/usr/sbin/sshd"), {"-D", "-e", "-f", root + "/sshd_config"});
        if (!server_.waitForStarted(5000))
            return QStringLiteral("sshd did not start");
        // Up to 100 polls, 50 ms apart, for about five seconds in all. The loop stops early when
        // sshd exits or the port accepts a connection.
        for (int attempt = 0; attempt < 100; ++attempt) {
            if (server_.state() != QProcess::Running)
                return QStringLiteral("sshd exited: ") + QString::fromLocal8Bit(server_.readAll());
            if (listening())
                return {};
            QTest::qWait(50);
        }
        return QStringLiteral("sshd is not listening");
    }

    // Asks sshd to stop and waits up to three seconds, then kills it if needed and waits again.
    ~SshTestServer() {
        if (server_.state() != QProcess::NotRunning) {
            server_.terminate();
            if (!server_.waitForFinished(3000))
                server_.kill();
            server_.waitForFinished(3000);
        }
    }

    int port() const { return port_; }
    QString folder() const { return dir_.path(); }
    QString clientKey() const { return dir_.path() + "/client_key"; }
    QString clientConfig() const { return dir_.path() + "/ssh_config"; }
    static QString userName() {
        // getpwuid returns null for an unknown user id, and an empty name is returned then.
        const passwd* entry = getpwuid(geteuid());
        return entry ? QString::fromLocal8Bit(entry->pw_name) : QString();
    }

private:
    void write(const char* name, const QString& text) {
        QFile file(dir_.path() + '/' + name);
        if (file.open(QIODevice::WriteOnly))
            file.write(text.toUtf8());
    }

    // Binding to port 0 lets the kernel pick an unused loopback port, which getsockname reads
    // back. The socket is closed before sshd binds that port.
    static int freePort() {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        close(fd);
        return ntohs(address.sin_port);
    }

    bool listening() const {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port_);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        close(fd);
        return ok;
    }

    QTemporaryDir dir_;
    QProcess server_;
    int port_ = 0;
};

} // namespace kelvo::test
