#include "KelvoTest.h"

#include "Models/ShellWords.h"

class TestShellWords : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void split_data();
    void split();
    void quote_data();
    void quote();
    void commandLine();
};

void TestShellWords::split_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("words");

    QTest::newRow("empty") << "" << QStringList{};
    QTest::newRow("whitespace only") << " \t\n\u00a0 " << QStringList{};
    QTest::newRow("plain") << "-A -v host" << QStringList{"-A", "-v", "host"};
    QTest::newRow("runs of whitespace") << "  a \t\t b  " << QStringList{"a", "b"};
    QTest::newRow("tab, newline, nbsp, nel, ideographic space")
        << "a\tb\nc\u00a0d\u0085e\u3000f" << QStringList{"a", "b", "c", "d", "e", "f"};
    QTest::newRow("line and paragraph separators")
        << "a\u2028b\u2029c" << QStringList{"a", "b", "c"};
    QTest::newRow("zero width space is no whitespace") << "a\u200bb" << QStringList{"a\u200bb"};
    QTest::newRow("empty double quotes alone") << "a \"\" b" << QStringList{"a", "", "b"};
    QTest::newRow("empty single quotes at the end") << "a ''" << QStringList{"a", ""};
    QTest::newRow("empty quotes after letters") << "ab'' c" << QStringList{"ab", "c"};
    QTest::newRow("lone single quote") << "'" << QStringList{""};
    QTest::newRow("unterminated double quote") << "\"abc" << QStringList{"abc"};
    QTest::newRow("unterminated keeps whitespace") << "x 'a b  " << QStringList{"x", "a b  "};
    QTest::newRow("quoted blank joins") << "ab' 'cd" << QStringList{"ab cd"};
    QTest::newRow("single inside double") << "\"it's\"" << QStringList{"it's"};
    QTest::newRow("double inside single") << "'say \"hi\"'" << QStringList{"say \"hi\""};
    QTest::newRow("backslash is ordinary") << "a\\ b" << QStringList{"a\\", "b"};
    QTest::newRow("no expansion") << "$HOME ~ *.txt" << QStringList{"$HOME", "~", "*.txt"};
    QTest::newRow("CR LF is one whitespace character") << "a\r\nb" << QStringList{"a", "b"};
    // A quote carrying a combining mark is one character that is not a quote.
    QTest::newRow("quote with combining mark") << "'\u0301a b" << QStringList{"'\u0301a", "b"};
    QTest::newRow("chinese and emoji") << "主机 🚀'x y'" << QStringList{"主机", "🚀x y"};
}

void TestShellWords::split() {
    QFETCH(QString, text);
    QFETCH(QStringList, words);
    QCOMPARE(ShellWords::split(text), words);
}

void TestShellWords::quote_data() {
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("quoted");

    for (const char* bare :
         {"user@host:22", "~/.ssh/id", "a-b_c+d=e,f", "100%", "ServerAliveInterval=30"})
        QTest::newRow(bare) << QString::fromUtf8(bare) << QString::fromUtf8(bare);
    QTest::newRow("chinese") << "服务器"
                             << "服务器";
    QTest::newRow("accented") << "café"
                              << "café";
    QTest::newRow("decomposed accent") << "cafe\u0301"
                                       << "cafe\u0301";
    QTest::newRow("other digits") << "٣٤½"
                                  << "٣٤½";
    QTest::newRow("empty") << ""
                           << "''";
    QTest::newRow("blank") << "a b"
                           << "'a b'";
    QTest::newRow("dollar") << "$SHELL"
                            << "'$SHELL'";
    QTest::newRow("asterisk") << "*"
                              << "'*'";
    QTest::newRow("semicolon") << "a;b"
                               << "'a;b'";
    QTest::newRow("double quote") << "\""
                                  << "'\"'";
    QTest::newRow("backslash") << "a\\b"
                               << "'a\\b'";
    QTest::newRow("single quote") << "it's"
                                  << "'it'\\''s'";
    QTest::newRow("newline") << "a\nb"
                             << "'a\nb'";
    QTest::newRow("emoji") << "🚀"
                           << "'🚀'";
    QTest::newRow("no-break space") << "a\u00a0b"
                                    << "'a\u00a0b'";
    QTest::newRow("startup command") << "uptime; exec \"$SHELL\" -l"
                                     << "'uptime; exec \"$SHELL\" -l'";
}

void TestShellWords::quote() {
    QFETCH(QString, argument);
    QFETCH(QString, quoted);
    QCOMPARE(shellQuote(argument), quoted);
}

void TestShellWords::commandLine() {
    QCOMPARE(shellCommandLine({"ssh", "-p", "2222", "root@db1", "uptime; exec \"$SHELL\" -l"}),
             QString("ssh -p 2222 root@db1 'uptime; exec \"$SHELL\" -l'"));
    QCOMPARE(shellCommandLine({"a", ""}), QString("a ''"));
    QCOMPARE(shellCommandLine({}), QString());
}

KELVO_TEST_MAIN(TestShellWords)
#include "tst_shellwords.moc"
