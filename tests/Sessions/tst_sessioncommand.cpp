// What a session runs, without any window system: the program, the command line shown for
// it, the login shell and the child's environment.
#include "KelvoTest.h"
#include "ScopedEnv.h"

#include "Sessions/SessionCommand.h"

#include <QProcessEnvironment>
#include <pwd.h>
#include <unistd.h>

using kelvo::test::ScopedEnv;

class SessionCommandTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void runsWithoutWidgets();
    void program_data();
    void program();
    void commandLine_data();
    void commandLine();
    void userShell_data();
    void userShell();
    void environment_data();
    void environment();
};

void SessionCommandTest::runsWithoutWidgets() {
    QVERIFY(!QCoreApplication::instance()->inherits("QGuiApplication"));
}

void SessionCommandTest::program_data() {
    QTest::addColumn<SessionKind>("kind");
    QTest::addColumn<std::optional<QByteArray>>("shell");
    QTest::addColumn<QString>("executable");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<std::optional<QString>>("argumentZero");
    const QStringList args{"-o", "ServerAliveInterval=30", "it's me@host"};
    QTest::newRow("ssh at its fixed path, arguments unchanged")
        << SessionKind::ssh(args) << std::optional<QByteArray>("/bin/fish")
        << QStringLiteral("/usr/bin/ssh") << args << std::optional<QString>();
    QTest::newRow("ssh without arguments")
        << SessionKind::ssh({}) << std::optional<QByteArray>() << QStringLiteral("/usr/bin/ssh")
        << QStringList() << std::optional<QString>();
    QTest::newRow("login shell") << SessionKind::local()
                                 << std::optional<QByteArray>("/usr/local/bin/fish")
                                 << QStringLiteral("/usr/local/bin/fish") << QStringList()
                                 << std::optional<QString>(QStringLiteral("-fish"));
    QTest::newRow("shell path with a blank")
        << SessionKind::local() << std::optional<QByteArray>("/opt/my tools/zsh")
        << QStringLiteral("/opt/my tools/zsh") << QStringList()
        << std::optional<QString>(QStringLiteral("-zsh"));
    QTest::newRow("empty SHELL") << SessionKind::local() << std::optional<QByteArray>("")
                                 << QString() << QStringList()
                                 << std::optional<QString>(QStringLiteral("-"));
}

void SessionCommandTest::program() {
    QFETCH(SessionKind, kind);
    QFETCH(std::optional<QByteArray>, shell);
    QFETCH(QString, executable);
    QFETCH(QStringList, arguments);
    QFETCH(std::optional<QString>, argumentZero);
    ScopedEnv scoped("SHELL", shell);
    const SessionCommand::Program program = SessionCommand::program(kind);
    QCOMPARE(program.executable, executable);
    QCOMPARE(program.arguments, arguments);
    QCOMPARE(program.argumentZero, argumentZero);
}

void SessionCommandTest::commandLine_data() {
    QTest::addColumn<SessionKind>("kind");
    QTest::addColumn<QString>("expected");
    QTest::newRow("keep-alive and target")
        << SessionKind::ssh({"-o", "ServerAliveInterval=30", "server"})
        << QStringLiteral("ssh -o ServerAliveInterval=30 server");
    QTest::newRow("odd arguments quoted") << SessionKind::ssh({"-p", "22", "my host", "it's", ""})
                                          << QStringLiteral("ssh -p 22 'my host' 'it'\\''s' ''");
    QTest::newRow("local is the shell path")
        << SessionKind::local() << QStringLiteral("/usr/local/bin/my shell");
}

void SessionCommandTest::commandLine() {
    QFETCH(SessionKind, kind);
    QFETCH(QString, expected);
    ScopedEnv shell("SHELL", QByteArray("/usr/local/bin/my shell"));
    QCOMPARE(SessionCommand::commandLine(kind), expected);
}

void SessionCommandTest::userShell_data() {
    QTest::addColumn<std::optional<QByteArray>>("shell");
    QTest::addColumn<QString>("expected");
    const passwd* entry = ::getpwuid(::getuid());
    const QString fromPasswd = entry && entry->pw_shell && *entry->pw_shell
                                   ? QString::fromLocal8Bit(entry->pw_shell)
                                   : QStringLiteral("/bin/sh");
    QTest::newRow("set") << std::optional<QByteArray>("/usr/local/bin/fish")
                         << QStringLiteral("/usr/local/bin/fish");
    QTest::newRow("empty") << std::optional<QByteArray>("") << QString();
    QTest::newRow("absent") << std::optional<QByteArray>() << fromPasswd;
}

void SessionCommandTest::userShell() {
    QFETCH(std::optional<QByteArray>, shell);
    QFETCH(QString, expected);
    ScopedEnv scoped("SHELL", shell);
    QCOMPARE(SessionCommand::userShell(), expected);
}

void SessionCommandTest::environment_data() {
    QTest::addColumn<std::optional<QByteArray>>("lang");
    QTest::addColumn<QString>("expectedLang");
    QTest::newRow("absent") << std::optional<QByteArray>() << QStringLiteral("zh_CN.UTF-8");
    QTest::newRow("empty") << std::optional<QByteArray>("") << QString();
    QTest::newRow("set") << std::optional<QByteArray>("C.UTF-8") << QStringLiteral("C.UTF-8");
}

void SessionCommandTest::environment() {
    QFETCH(std::optional<QByteArray>, lang);
    QFETCH(QString, expectedLang);
    ScopedEnv langVar("LANG", lang);
    ScopedEnv term("TERM", QByteArray("dumb"));
    ScopedEnv colorTerm("COLORTERM", QByteArray("24bit"));
    ScopedEnv program("TERM_PROGRAM", QByteArray("Other"));
    ScopedEnv silence("BASH_SILENCE_DEPRECATION_WARNING", QByteArray("0"));
    ScopedEnv kept("KELVO_KEPT", QByteArray("a=b c; $(x)"));

    const QStringList list = SessionCommand::environment();
    QHash<QString, QString> seen;
    for (const QString& entry : list) {
        const qsizetype equals = entry.indexOf(QLatin1Char('='));
        QVERIFY2(equals > 0, qPrintable(entry));
        const QString name = entry.left(equals);
        QVERIFY2(!seen.contains(name), qPrintable(name));
        seen.insert(name, entry.mid(equals + 1));
    }
    QCOMPARE(seen.value("TERM"), QStringLiteral("xterm-256color"));
    QCOMPARE(seen.value("COLORTERM"), QStringLiteral("truecolor"));
    QCOMPARE(seen.value("TERM_PROGRAM"), QStringLiteral("Kelvo"));
    QCOMPARE(seen.value("BASH_SILENCE_DEPRECATION_WARNING"), QStringLiteral("1"));
    QVERIFY(seen.contains("LANG"));
    QCOMPARE(seen.value("LANG"), expectedLang);

    const QProcessEnvironment own = QProcessEnvironment::systemEnvironment();
    QSet<QString> expectedNames;
    for (const QString& name : own.keys()) {
        expectedNames.insert(name);
        if (name == "TERM" || name == "COLORTERM" || name == "TERM_PROGRAM" ||
            name == "BASH_SILENCE_DEPRECATION_WARNING")
            continue;
        QCOMPARE(seen.value(name), own.value(name));
    }
    expectedNames.insert("LANG");
    QCOMPARE(QSet<QString>(seen.keyBegin(), seen.keyEnd()), expectedNames);
}

KELVO_TEST_MAIN(SessionCommandTest)
#include "tst_sessioncommand.moc"
