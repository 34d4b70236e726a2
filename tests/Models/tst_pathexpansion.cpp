/*
 * Checks how expandTilde rewrites a leading tilde in a path. expand_data lists each input with its
 * expected result, and expand compares expandTilde against it after confirming that homePath()
 * matches the harness's home folder. rootHome sets HOME to "/" and checks that the home prefix
 * does not leave a doubled slash.
 */
#include "KelvoTest.h"

#include "Models/PathExpansion.h"

class TestPathExpansion : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void expand_data();
    void expand();
    void rootHome();
};

void TestPathExpansion::expand_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expanded");
    const QString home = kelvo::test::homePath();
    QTest::newRow("tilde") << "~" << home;
    QTest::newRow("tilde slash") << "~/" << home + "/";
    QTest::newRow("under home") << "~/.ssh/id" << home + "/.ssh/id";
    // Expects the system user database to give root the home folder /root.
    QTest::newRow("root user") << "~root"
                               << "/root";
    QTest::newRow("under root user") << "~root/.ssh/id"
                                     << "/root/.ssh/id";
    // A user name with no account leaves the path untouched rather than failing.
    QTest::newRow("unknown user") << "~no_such_user_kelvo/id"
                                  << "~no_such_user_kelvo/id";
    // QStringLiteral keeps the embedded NUL, so the name is not "root" and the path comes back as
    // is; a plain char literal would stop at the NUL.
    QTest::newRow("NUL inside a user name")
        << QStringLiteral("~root\0x/y") << QStringLiteral("~root\0x/y");
    QTest::newRow("NUL ending a user name")
        << QStringLiteral("~root\0") << QStringLiteral("~root\0");
    // Only a tilde at the very start is expanded.
    QTest::newRow("tilde later") << "keys/~/id"
                                 << "keys/~/id";
    QTest::newRow("absolute") << "/etc/ssh"
                              << "/etc/ssh";
    QTest::newRow("empty") << ""
                           << "";
}

void TestPathExpansion::expand() {
    QFETCH(QString, path);
    QFETCH(QString, expanded);
    // Checked first so that a different home folder shows up here rather than as a failure in
    // every row.
    QCOMPARE(homePath(), kelvo::test::homePath());
    QCOMPARE(expandTilde(path), expanded);
}

void TestPathExpansion::rootHome() {
    const QByteArray saved = qgetenv("HOME");
    qputenv("HOME", "/");
    const QString expanded = expandTilde("~/.ssh/config");
    // HOME is restored before comparing, because a failing QCOMPARE returns at once and would
    // leave HOME as "/" for later tests.
    qputenv("HOME", saved);
    QCOMPARE(expanded, QString("/.ssh/config"));
}

KELVO_TEST_MAIN(TestPathExpansion)
#include "tst_pathexpansion.moc"
