// A session and its terminal with QtCore alone: no display server, no widget.
#include "KelvoTest.h"
#include "ScopedEnv.h"

#include "Sessions/Session.h"
#include "Sessions/SessionLines.h"

#include <QFile>
#include <QPointer>
#include <cerrno>
#include <sys/resource.h>
#include <unistd.h>

using kelvo::test::ScopedEnv;

namespace {

// Every Counted session gets this close key, and the end line names it.
const QString CloseTabKey = QStringLiteral("Ctrl+Shift+W");
// The fixed tail of every end line, after the exit code or the interruption note. Tests look for
// the line's start and detail followed by this.
const QString EndHint = QStringLiteral("）· 回车重新连接 · Ctrl+Shift+W 关闭]");

// Writes an executable /bin/sh script into the test home and returns its path.
QString writeScript(const QString& name, const QByteArray& body) {
    const QString path = kelvo::test::homePath() + QLatin1Char('/') + name;
    QFile file(path);
    // Callers check for the empty path returned on failure.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    file.write("#!/bin/sh\n" + body);
    file.close();
    // Owner execute permission lets the session run the script as a shell.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

// A session with its state changes counted, its end line naming the close key as a tab's.
struct Counted {
    std::shared_ptr<Session> session;
    int stateChanges = 0;

    explicit Counted(const Session::Kind& kind, const QString& title = QStringLiteral("t"))
        : session(Session::create(title, kind)) {
        session->setCloseTabKey(CloseTabKey);
        // The session is the connection's context, so the counting slot goes away with it.
        QObject::connect(session.get(), &Session::stateChanged, session.get(),
                         [this] { ++stateChanges; });
    }

    bool waitForEnd() {
        // Runs the event loop until the process is no longer running, or gives up after 10 seconds
        // and returns false.
        return QTest::qWaitFor([&] { return !session->running(); }, 10000);
    }
    QString text() const { return session->terminal()->bufferText(); }
};

} // namespace

class SessionTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void bannerBytes();
    void endLineBytes_data();
    void endLineBytes();
    void madeSessionIsEmpty();
    void localShellRunsAsLoginShell();
    void localExitCodes_data();
    void localExitCodes();
    void sshBannerAndEndLine();
    void restartWritesBelowOldEndLine();
    void startWhileRunningDoesNothing();
    void closedSessionEndsOnReport();
    void endHandlingWaitsOneTurnAndKeepsSessionAlive();
    void startFailureEndsTheSession();
};

// A plain core application, so every test below runs sessions without any GUI class.
void SessionTest::initTestCase() {
    QVERIFY(!QCoreApplication::instance()->inherits("QGuiApplication"));
}

// The banner is the command line after a marker, set between escape sequences and ended by CR LF.
void SessionTest::bannerBytes() {
    QCOMPARE(SessionLines::banner(QStringLiteral("ssh -o ServerAliveInterval=30 server")),
             QByteArray("\x1b[2m\xe2\x86\x92 ssh -o ServerAliveInterval=30 server\x1b[0m\r\n"));
}

// Each end line starts with CR LF so it begins on a line of its own. ssh and local sessions have
// different opening words, and with no exit code, as after a signal, the interruption note
// replaces the code.
void SessionTest::endLineBytes_data() {
    QTest::addColumn<bool>("ssh");
    QTest::addColumn<std::optional<int>>("exitCode");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("ssh 255") << true << std::optional<int>(255)
                             << QByteArray("\r\n\x1b[2m[连接已断开（退出码 255）· 回车重新连接 · "
                                           "Ctrl+Shift+W 关闭]\x1b[0m\r\n");
    QTest::newRow("ssh signal") << true << std::optional<int>()
                                << QByteArray("\r\n\x1b[2m[连接已断开（被中断）· 回车重新连接 · "
                                              "Ctrl+Shift+W 关闭]\x1b[0m\r\n");
    QTest::newRow("local 0") << false << std::optional<int>(0)
                             << QByteArray("\r\n\x1b[2m[会话已结束（退出码 0）· 回车重新连接 · "
                                           "Ctrl+Shift+W 关闭]\x1b[0m\r\n");
    QTest::newRow("local signal") << false << std::optional<int>()
                                  << QByteArray("\r\n\x1b[2m[会话已结束（被中断）· 回车重新连接 · "
                                                "Ctrl+Shift+W 关闭]\x1b[0m\r\n");
}

void SessionTest::endLineBytes() {
    QFETCH(bool, ssh);
    QFETCH(std::optional<int>, exitCode);
    QFETCH(QByteArray, expected);
    QCOMPARE(SessionLines::end(ssh, exitCode, CloseTabKey), expected);
}

// Creating a session starts nothing: no process, no state change, and an empty buffer even after
// events are processed.
void SessionTest::madeSessionIsEmpty() {
    Counted made(Session::Kind::ssh({"server"}), QStringLiteral("服务器"));
    Session& session = *made.session;
    QCOMPARE(session.title(), QStringLiteral("服务器"));
    QCOMPARE(session.kind(), Session::Kind::ssh({"server"}));
    QVERIFY(!session.running());
    QVERIFY(!session.ended());
    QCOMPARE(session.state().phase(), SessionState::Phase::Made);
    QVERIFY(!session.terminal()->running());
    QCoreApplication::processEvents();
    QVERIFY(made.text().trimmed().isEmpty());
    QCOMPARE(made.stateChanges, 0);
}

void SessionTest::localShellRunsAsLoginShell() {
    // A script's own argument zero is replaced by its path, so the shell is /bin/sh under
    // another name, and the login shell's ~/.profile runs the test's commands.
    const QString home = QDir(kelvo::test::homePath()).canonicalPath();
    const QString shell = home + QStringLiteral("/fake-shell");
    QVERIFY(QFile::link(QStringLiteral("/bin/sh"), shell));
    QVERIFY(!writeScript(QStringLiteral(".profile"),
                         "[ -n \"$KELVO_TEST_SCRIPT\" ] && . \"$KELVO_TEST_SCRIPT\"\n")
                 .isEmpty());
    const QString script = writeScript(QStringLiteral("login-script"),
                                       "printf 'zero=%s args=%s\\n' \"$0\" \"$#\"\n"
                                       "printf 'dir=%s term=%s\\n' \"$(pwd -P)\" \"$TERM\"\n"
                                       "exit 0\n");
    ScopedEnv scoped("SHELL", shell.toLocal8Bit());
    ScopedEnv commands("KELVO_TEST_SCRIPT", script.toLocal8Bit());
    Counted local(Session::Kind::local());
    // A local session's command line is $SHELL as set.
    QCOMPARE(local.session->commandLine(), shell);
    local.session->start();
    QVERIFY(local.session->running());
    QVERIFY(!local.session->ended());
    // start emits one state change at once, and the end emits the second.
    QCOMPARE(local.stateChanges, 1);
    QVERIFY(local.waitForEnd());
    QCOMPARE(local.stateChanges, 2);
    QVERIFY(local.session->ended());
    const QString text = local.text();
    // $0 is the shell's name with a leading dash, the login-shell form, and no arguments are
    // passed.
    QVERIFY2(text.contains("zero=-fake-shell args=0\n"), qPrintable(text));
    // The shell starts in the home folder with TERM set to xterm-256color.
    QVERIFY2(text.contains("dir=" + home + " term=xterm-256color\n"), qPrintable(text));
    QVERIFY2(text.contains("[会话已结束（退出码 0" + EndHint), qPrintable(text));
    // Local sessions write no banner line.
    QVERIFY(!text.contains(QStringLiteral("→")));
}

// Exit 3 gives its code. Killing itself with TERM gives no code and the interruption note. A shell
// path that does not exist ends with 127.
void SessionTest::localExitCodes_data() {
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<std::optional<int>>("exitCode");
    QTest::newRow("three") << QByteArray("exit 3\n") << QStringLiteral("退出码 3")
                           << std::optional<int>(3);
    QTest::newRow("signal") << QByteArray("kill -TERM $$\n") << QStringLiteral("被中断")
                            << std::optional<int>();
    QTest::newRow("unrunnable shell")
        << QByteArray() << QStringLiteral("退出码 127") << std::optional<int>(127);
}

void SessionTest::localExitCodes() {
    QFETCH(QByteArray, script);
    QFETCH(QString, detail);
    QFETCH(std::optional<int>, exitCode);
    const QString shell = script.isEmpty() ? QStringLiteral("/nonexistent/shell")
                                           : writeScript(QStringLiteral("exit-shell"), script);
    ScopedEnv scoped("SHELL", shell.toLocal8Bit());
    Counted local(Session::Kind::local());
    local.session->start();
    QVERIFY(local.waitForEnd());
    const QString text = local.text();
    QVERIFY2(text.contains("[会话已结束（" + detail + EndHint), qPrintable(text));
    // The end line is written once per end.
    QCOMPARE(text.count(EndHint), 1);
    // A shell that cannot be run is named with the reason, on the line before the end line's
    // empty one.
    if (script.isEmpty())
        QVERIFY2(text.startsWith(shell + QStringLiteral(": ") + qt_error_string(ENOENT) +
                                 QStringLiteral("\n\n[会话已结束")),
                 qPrintable(text));
    QCOMPARE(local.session->state().phase(), SessionState::Phase::Ended);
    // The state holds the same code as the text: 3, none or 127.
    QCOMPARE(local.session->state().exitCode(), exitCode);
}

void SessionTest::sshBannerAndEndLine() {
    // ssh rejects the bad option and exits with 255, and the banner quotes the argument that holds
    // a space.
    Counted ssh(Session::Kind::ssh({"-o", "BadOption=x", "kelvo test"}));
    ssh.session->start();
    QVERIFY(ssh.waitForEnd());
    const QStringList lines = ssh.text().split(QLatin1Char('\n'));
    QCOMPARE(lines.value(0), QStringLiteral("→ ssh -o BadOption=x 'kelvo test'"));
    // ssh's own error comes on the line after the banner.
    QVERIFY2(lines.value(1).contains("Bad configuration option"), qPrintable(ssh.text()));
    QVERIFY2(ssh.text().contains("\n[连接已断开（退出码 255" + EndHint), qPrintable(ssh.text()));
    QCOMPARE(ssh.stateChanges, 2);
}

// ssh -V prints its version and exits 0, so each run ends quickly.
void SessionTest::restartWritesBelowOldEndLine() {
    Counted ssh(Session::Kind::ssh({"-V"}));
    ssh.session->start();
    QVERIFY(ssh.waitForEnd());
    ssh.session->start();
    QVERIFY(ssh.session->running());
    QVERIFY(!ssh.session->ended());
    QVERIFY(ssh.waitForEnd());
    // Two runs, each with a start and an end, give four state changes.
    QCOMPARE(ssh.stateChanges, 4);
    const QString text = ssh.text();
    const QString banner = QStringLiteral("→ ssh -V");
    const QString end = QStringLiteral("[连接已断开（退出码 0") + EndHint;
    const qsizetype firstBanner = text.indexOf(banner);
    const qsizetype firstEnd = text.indexOf(end);
    const qsizetype secondBanner = text.indexOf(banner, firstBanner + 1);
    const qsizetype secondEnd = text.indexOf(end, firstEnd + 1);
    // The second run's banner and end line come after those of the first, so the restart writes
    // below the old end line.
    QVERIFY2(firstBanner >= 0 && firstBanner < firstEnd && firstEnd < secondBanner &&
                 secondBanner < secondEnd,
             qPrintable(text));
    // Both runs printed the version.
    QCOMPARE(text.count("OpenSSH"), 2);
}

void SessionTest::startWhileRunningDoesNothing() {
    const QString shell = writeScript(QStringLiteral("waiting-shell"),
                                      "echo started; read line; echo \"line=$line\"; exit 6\n");
    ScopedEnv scoped("SHELL", shell.toLocal8Bit());
    Counted local(Session::Kind::local());
    local.session->start();
    // Waits until the shell is waiting for input, so the second start lands while it runs.
    QVERIFY(QTest::qWaitFor([&] { return local.text().contains("started"); }, 10000));
    local.session->start();
    // The second start changed nothing.
    QCOMPARE(local.stateChanges, 1);
    // Typed input reaches the shell's read as the line go.
    local.session->terminal()->send(QStringLiteral("go\r"));
    QVERIFY(local.waitForEnd());
    const QString text = local.text();
    QCOMPARE(text.count("started"), 1);
    QVERIFY2(text.contains("line=go\n"), qPrintable(text));
    QVERIFY(text.contains("（退出码 6" + EndHint));
    QCOMPARE(local.stateChanges, 2);
}

void SessionTest::closedSessionEndsOnReport() {
    const QString shell =
        writeScript(QStringLiteral("term-shell"), "echo started; while :; do sleep 0.05; done\n");
    ScopedEnv scoped("SHELL", shell.toLocal8Bit());
    Counted local(Session::Kind::local());
    local.session->start();
    QVERIFY(QTest::qWaitFor([&] { return local.text().contains("started"); }, 10000));
    // end marks the session ended at once, but the process still runs and no state change is
    // emitted until its end is reported.
    local.session->end();
    QVERIFY(local.session->ended());
    QVERIFY(local.session->running());
    QCOMPARE(local.stateChanges, 1);
    QVERIFY(local.waitForEnd());
    QVERIFY(local.session->ended());
    // The looping shell is stopped by a signal, so the note is the interruption one, not an exit
    // code.
    QVERIFY(local.text().contains("[会话已结束（被中断" + EndHint));
    QCOMPARE(local.stateChanges, 2);
}

// Emitting finished directly makes the terminal report exit code 42 without a process.
void SessionTest::endHandlingWaitsOneTurnAndKeepsSessionAlive() {
    auto session = Session::create(QStringLiteral("t"), Session::Kind::local());
    session->setCloseTabKey(CloseTabKey);
    QPointer<Terminal> terminal = session->terminal();
    QString textAtEnd;
    std::optional<int> exitCodeAtEnd;
    int calls = 0;
    QObject::connect(session.get(), &Session::stateChanged, terminal, [&, s = session.get()] {
        ++calls;
        textAtEnd = terminal->bufferText();
        exitCodeAtEnd = s->state().exitCode();
    });
    Q_EMIT terminal->finished(42);
    // The end is not handled within the emit itself: there is no call yet, and the session is not
    // yet ended.
    QCOMPARE(calls, 0);
    QVERIFY(!session->ended());
    // Dropping the test's own reference does not cut things short: the terminal lives on and the
    // handler still runs on a later turn.
    session.reset();
    QVERIFY(terminal);
    QVERIFY(QTest::qWaitFor([&] { return calls > 0; }, 10000));
    QCOMPARE(calls, 1);
    // The handler saw exit code 42 and the end line already in the buffer.
    QCOMPARE(exitCodeAtEnd, std::optional<int>(42));
    QVERIFY2(textAtEnd.contains("[会话已结束（退出码 42" + EndHint), qPrintable(textAtEnd));
    // Once the end has been handled and the last reference is gone, the terminal is deleted.
    QVERIFY(!terminal);
}

void SessionTest::startFailureEndsTheSession() {
    ScopedEnv scoped("SHELL", QByteArray("/bin/sh"));
    Counted local(Session::Kind::local());
    // With no descriptor left, the pseudo-terminal cannot be opened.
    rlimit old{};
    QCOMPARE(::getrlimit(RLIMIT_NOFILE, &old), 0);
    // dup returns the lowest free descriptor, and closing it again leaves that number free.
    const int lowestFree = ::dup(0);
    QVERIFY(lowestFree >= 0);
    ::close(lowestFree);
    rlimit tight = old;
    // Caps descriptors at that number. For example, with 0 to 4 open, lowestFree is 5 and no new
    // descriptor can be made.
    tight.rlim_cur = rlim_t(lowestFree);
    QCOMPARE(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    // The limit is restored right after start so the rest of the test can open files.
    local.session->start();
    ::setrlimit(RLIMIT_NOFILE, &old);

    // A failed start still goes from running to ended, with two state changes.
    QVERIFY(local.session->running());
    QVERIFY(local.waitForEnd());
    QVERIFY(local.session->ended());
    QCOMPARE(local.stateChanges, 2);
    const QString text = local.text();
    QVERIFY2(text.contains("Process launch failed: "), qPrintable(text));
    // The failure ends without an exit code, so the note is the interruption one.
    QVERIFY2(text.contains("[会话已结束（被中断" + EndHint), qPrintable(text));

    // The session can start again once descriptors are free.
    local.session->start();
    QVERIFY(local.session->running());
    // The shell reads this typed line and exits with 0.
    local.session->terminal()->send(QStringLiteral("exit 0\r"));
    QVERIFY(local.waitForEnd());
    QVERIFY(local.text().contains("[会话已结束（退出码 0" + EndHint));
}

KELVO_TEST_MAIN(SessionTest)
#include "tst_session.moc"
