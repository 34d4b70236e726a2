// End to end against a real OpenSSH server on loopback: a saved host's argument list, run by
// a session in a terminal view, inside the sessions pane that restarts it on Return.
#include "KelvoTest.h"
#include "SshTestServer.h"

#include "AppShell/KeyBindings.h"
#include "Models/HostEntry.h"
#include "Sessions/Session.h"
#include "SessionsPane/SessionsController.h"
#include "TerminalView/TerminalView.h"

#include <QVBoxLayout>

namespace {

// Counts the matches in the whole terminal buffer, which keeps the output of earlier runs, so a
// count of 2 shows that a second run happened.
int occurrences(const TerminalView* view, const QString& text) {
    return int(view->terminal()->bufferText().count(text));
}

} // namespace

class SshSessionTest : public QObject {
    Q_OBJECT
private:
    kelvo::test::SshTestServer server;
    // Holds the reason that server.start() gave for having no server; if it is empty, the tests
    // run.
    QString unavailable;

    // Points the host at the test server on the given loopback address, with the server's port,
    // user and client key.
    HostEntry savedHost(const QString& address) const {
        HostEntry host;
        host.name = QStringLiteral("loopback");
        host.host = address;
        host.port = server.port();
        host.user = kelvo::test::SshTestServer::userName();
        host.identityFile = server.clientKey();
        // The client finds ~/.ssh through the password database, not HOME: keep it in the
        // server's folder instead.
        host.extraArgs = QStringLiteral("-F ") + server.clientConfig();
        // The quoted argument holds a semicolon and the arithmetic runs only in the remote shell,
        // so "STARTUP_42" appears only if the command reached that shell whole; the echoed command
        // text shows "$((6*7))", not 42.
        host.startupCommand =
            QStringLiteral("printf '%s\\n' \"odd; text\" && echo STARTUP_$((6*7))");
        return host;
    }

    // Runs the host in a pane, checks the startup output, ends the remote shell, checks the
    // end line, and reconnects with Return.
    void connectExitAndReconnect(const HostEntry& host) {
        QWidget window;
        auto* pane = new SessionsController;
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(pane);
        window.resize(900, 600);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));

        auto session = Session::create(host.name, Session::Kind::ssh(host.sshArgs()));
        pane->open(session, true);
        TerminalView* view = pane->view(*session);

        // The 20 s timeout covers a real SSH handshake; checking for exactly one match makes sure
        // a single start produced a single output.
        QTRY_VERIFY_WITH_TIMEOUT(occurrences(view, QStringLiteral("STARTUP_42")) == 1, 20000);
        QVERIFY(view->terminal()->bufferText().contains(QStringLiteral("odd; text")));
        QVERIFY(session->running());

        // Typing exit ends the remote shell normally, so the end line must report exit code 0.
        QTest::keyClicks(view, QStringLiteral("exit"));
        QTest::keyClick(view, Qt::Key_Return);
        const QString endLine =
            QStringLiteral("[连接已断开（退出码 0）· 回车重新连接 · Ctrl+Shift+W 关闭]");
        QTRY_VERIFY_WITH_TIMEOUT(view->terminal()->bufferText().contains(endLine), 20000);
        QTRY_VERIFY(!session->running());
        QVERIFY(session->ended());

        // Return restarts the session only while the view still has focus after the session ended.
        QVERIFY(view->hasFocus());
        QTest::keyClick(view, Qt::Key_Return);
        // The restart starts the session at once, so running() is checked without waiting, and
        // each start writes one "→ ssh " line: 2 after one reconnect.
        QVERIFY(session->running());
        QCOMPARE(occurrences(view, QStringLiteral("→ ssh ")), 2);
        QTRY_VERIFY_WITH_TIMEOUT(occurrences(view, QStringLiteral("STARTUP_42")) == 2, 20000);
        pane->close(session);
    }

private Q_SLOTS:
    // The server is started once, for every test in the class.
    void initTestCase() { unavailable = server.start(); }

    // Skips every test when the server could not start, naming the reason it gave.
    void init() {
        if (!unavailable.isEmpty())
            QSKIP(qPrintable(QStringLiteral("no ssh server for this test: ") + unavailable));
    }

    void connectsWithPortUserKeyAndStartupCommand() {
        connectExitAndReconnect(savedHost(QStringLiteral("127.0.0.1")));
    }

    void connectsThroughJumpHost() {
        HostEntry host = savedHost(QStringLiteral("127.0.0.2"));
        host.jumpHost = kelvo::test::SshTestServer::userName() + QStringLiteral("@127.0.0.1:") +
                        QString::number(server.port());
        connectExitAndReconnect(host);
    }

    void failedLoginEndsWithTheClientsStatus() {
        HostEntry host = savedHost(QStringLiteral("127.0.0.1"));
        host.user = QStringLiteral("no-such-user-here");
        host.startupCommand.clear();
        // Runs the session without a pane or view; the session's own terminal still holds the end
        // line.
        auto session = Session::create(host.name, Session::Kind::ssh(host.sshArgs()));
        // The close key's text is given to the session here because no pane supplies it, and the
        // end line shows that key.
        session->setCloseTabKey(KeyBindings::text(KeyBindings::Command::CloseTab));
        session->start();
        QTRY_VERIFY_WITH_TIMEOUT(!session->running(), 20000);
        // A refused login makes the ssh client exit with 255, and the end line shows that status.
        QVERIFY(session->terminal()->bufferText().contains(
            QStringLiteral("[连接已断开（退出码 255）· 回车重新连接 · Ctrl+Shift+W 关闭]")));
    }
};

KELVO_TEST_MAIN(SshSessionTest)
#include "tst_sshsession.moc"
