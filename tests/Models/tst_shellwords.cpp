/*
 * Checks ShellWords::split, shellQuote and shellCommandLine. split splits text on Unicode
 * whitespace and honours single and double quotes, but it has no escapes and no expansion. quote
 * pins the exact output for arguments that stay bare and for arguments that need quoting.
 * pastedIntoBashGivesTheSameArguments runs the joined command line through bash with printf and
 * compares the bytes that come back. commandLine checks how arguments are joined.
 */
#include "KelvoTest.h"

#include "Models/ShellWords.h"

#include <QProcess>

class TestShellWords : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void split_data();
    void split();
    void quote_data();
    void quote();
    void pastedIntoBashGivesTheSameArguments_data();
    void pastedIntoBashGivesTheSameArguments();
    void commandLine();
};

void TestShellWords::split_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("words");

    QTest::newRow("empty") << "" << QStringList{};
    // Unicode whitespace such as no-break space separates words, so whitespace alone gives no
    // words.
    QTest::newRow("whitespace only") << " \t\n\u00a0 " << QStringList{};
    QTest::newRow("plain") << "-A -v host" << QStringList{"-A", "-v", "host"};
    QTest::newRow("runs of whitespace") << "  a \t\t b  " << QStringList{"a", "b"};
    QTest::newRow("tab, newline, nbsp, nel, ideographic space")
        << "a\tb\nc\u00a0d\u0085e\u3000f" << QStringList{"a", "b", "c", "d", "e", "f"};
    QTest::newRow("line and paragraph separators")
        << "a\u2028b\u2029c" << QStringList{"a", "b", "c"};
    // U+200B does not count as whitespace, so it stays inside the word.
    QTest::newRow("zero width space is no whitespace") << "a\u200bb" << QStringList{"a\u200bb"};
    // An empty quoted pair standing alone makes an empty word, but after letters it adds nothing,
    // as the "ab''" row shows.
    QTest::newRow("empty double quotes alone") << "a \"\" b" << QStringList{"a", "", "b"};
    QTest::newRow("empty single quotes at the end") << "a ''" << QStringList{"a", ""};
    QTest::newRow("empty quotes after letters") << "ab'' c" << QStringList{"ab", "c"};
    // An unterminated quote runs to the end of the text, so a lone quote still yields one empty
    // word.
    QTest::newRow("lone single quote") << "'" << QStringList{""};
    QTest::newRow("unterminated double quote") << "\"abc" << QStringList{"abc"};
    QTest::newRow("unterminated keeps whitespace") << "x 'a b  " << QStringList{"x", "a b  "};
    // Bare and quoted pieces with no whitespace between them join into one word.
    QTest::newRow("quoted blank joins") << "ab' 'cd" << QStringList{"ab cd"};
    QTest::newRow("single inside double") << "\"it's\"" << QStringList{"it's"};
    QTest::newRow("double inside single") << "'say \"hi\"'" << QStringList{"say \"hi\""};
    QTest::newRow("backslash is ordinary") << "a\\ b" << QStringList{"a\\", "b"};
    QTest::newRow("no expansion") << "$HOME ~ *.txt" << QStringList{"$HOME", "~", "*.txt"};
    QTest::newRow("CR LF is one whitespace character") << "a\r\nb" << QStringList{"a", "b"};
    QTest::newRow("CR LF inside quotes is kept") << "'a\r\nb'" << QStringList{"a\r\nb"};
    QTest::newRow("lone CR at the end") << "a\r" << QStringList{"a"};
    // The empty quotes still make an empty word before the CR CR LF run that separates it from
    // "b".
    QTest::newRow("CR CR LF after empty quotes") << "''\r\r\nb" << QStringList{"", "b"};
    // A quote followed by a combining mark is not a quote, so it starts a word of its own.
    QTest::newRow("quote then combining mark after ASCII")
        << "ab \"\u0301c d" << QStringList{"ab", "\"\u0301c", "d"};
    // A quote carrying a combining mark is one character that is not a quote.
    QTest::newRow("quote with combining mark") << "'\u0301a b" << QStringList{"'\u0301a", "b"};
    // Letters and emoji outside ASCII join to quoted text just as ASCII does.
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

    // Arguments made only of these characters need no quoting and pass through unchanged.
    for (const char* bare :
         {"user@host:22", "keys/~/id", "a-b_c+d=e,f", "100%", "ServerAliveInterval=30"})
        QTest::newRow(bare) << QString::fromUtf8(bare) << QString::fromUtf8(bare);
    QTest::newRow("chinese") << "服务器"
                             << "服务器";
    QTest::newRow("accented") << "café"
                              << "café";
    QTest::newRow("decomposed accent") << "cafe\u0301"
                                       << "cafe\u0301";
    // Non-ASCII digits and fractions stay bare, like the letters above.
    QTest::newRow("other digits") << "٣٤½"
                                  << "٣٤½";
    // An empty argument becomes '' so that it still counts as an argument.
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
    // The quote closes the quoted run, adds an escaped quote, and reopens: it'\''s.
    QTest::newRow("single quote") << "it's"
                                  << "'it'\\''s'";
    QTest::newRow("newline") << "a\nb"
                             << "'a\nb'";
    // An emoji is quoted even though CJK letters are not.
    QTest::newRow("emoji") << "🚀"
                           << "'🚀'";
    QTest::newRow("no-break space") << "a\u00a0b"
                                    << "'a\u00a0b'";
    QTest::newRow("startup command") << "uptime; exec \"$SHELL\" -l"
                                     << "'uptime; exec \"$SHELL\" -l'";
    // A shell expands these tildes.
    QTest::newRow("leading tilde") << "~/.ssh/id"
                                   << "'~/.ssh/id'";
    QTest::newRow("tilde after an equals sign") << "a=~/x"
                                                << "'a=~/x'";
    QTest::newRow("tilde after a colon") << "a=b:~/x"
                                         << "'a=b:~/x'";
    // A letter that joins with the next character must not carry it through bare.
    QTest::newRow("joining letter before a redirection") << "x\U00011A3A>PWNED"
                                                         << "'x\U00011A3A>PWNED'";
    // The joining letter forces quoting even when nothing shell-significant follows it.
    QTest::newRow("joining letter alone") << "x\U00011A3Ay"
                                          << "'x\U00011A3Ay'";
}

// What a user pastes into a shell must give the program the very arguments Kelvo runs.
void TestShellWords::pastedIntoBashGivesTheSameArguments_data() {
    QTest::addColumn<QString>("argument");
    // Each code point here is paired with each suffix below, giving 12 × 8 = 96 rows.
    const QList<char32_t> joiningLetters{0x111C2, 0x111C3, 0x1193F, 0x11941, 0x11A3A, 0x11A84,
                                         0x11A85, 0x11A86, 0x11A87, 0x11A88, 0x11A89, 0x11D46};
    for (const char32_t letter : joiningLetters) {
        for (const char* after : {">PWNED", ";id", "|id", "&id", "$HOME", " x", "~", "`id`"}) {
            // Row names show the code point in hex together with the suffix.
            QTest::addRow("U+%X joined to \"%s\"", unsigned(letter), after)
                << "x" + QString::fromUcs4(&letter, 1) + QString::fromUtf8(after);
        }
    }
    // Words covering tilde forms, globs, braces, history, comments, quotes, lone whitespace, and
    // an option that would run a command if bash split it.
    for (const char* word : {"~",
                             "~+",
                             "~-",
                             "~root",
                             "a=~/x",
                             "a=b:~/x",
                             "PATH=~/bin:~/x",
                             "x:~",
                             "x=~",
                             "~/.ssh/id",
                             "keys/~/id",
                             "user@host:22",
                             "a-b_c+d=e,f",
                             "100%",
                             "café",
                             "cafe\u0301",
                             "服务器",
                             "٣٤½",
                             "*",
                             "?",
                             "[a]",
                             "{a,b}",
                             "!!",
                             "#x",
                             "a#b",
                             "it's",
                             "a\\b",
                             "",
                             " ",
                             "\t",
                             "\n",
                             "-oProxyCommand=touch PWNED"})
        QTest::addRow("%s", word) << QString::fromUtf8(word);
}

void TestShellWords::pastedIntoBashGivesTheSameArguments() {
    QFETCH(QString, argument);
    // "last" after the argument shows that an empty or whitespace argument neither vanished nor
    // merged with its neighbour.
    const QStringList arguments{argument, "last"};
    QProcess bash;
    // The environment starts empty, so bash sees only HOME, which fixes what a tilde would expand
    // to, and LC_ALL, which makes it read multibyte characters as UTF-8.
    QProcessEnvironment environment;
    environment.insert("HOME", kelvo::test::homePath());
    environment.insert("LC_ALL", "C.UTF-8");
    bash.setProcessEnvironment(environment);
    // A redirection that got through must land in the test's own folder.
    bash.setWorkingDirectory(kelvo::test::homePath());
    // printf with "%s\0" prints each argument followed by a NUL, so the output shows exact
    // argument boundaries; --norc and --noprofile keep startup files out.
    bash.start("/bin/bash", {"--norc", "--noprofile", "-c",
                             shellCommandLine(QStringList{"printf", "%s\\0"} + arguments)});
    QVERIFY(bash.waitForFinished(10000));
    // A syntax error caused by bad quoting would give a nonzero exit code.
    QCOMPARE(bash.exitCode(), 0);
    QByteArray expected;
    for (const QString& item : arguments)
        expected += item.toUtf8() + '\0';
    QCOMPARE(bash.readAllStandardOutput(), expected);
}

void TestShellWords::quote() {
    QFETCH(QString, argument);
    QFETCH(QString, quoted);
    // The comparison is exact, so any extra quoting of a safe argument also fails.
    QCOMPARE(shellQuote(argument), quoted);
}

void TestShellWords::commandLine() {
    // Only the argument containing blanks, quotes and a dollar sign is quoted; the others stay
    // bare.
    QCOMPARE(shellCommandLine({"ssh", "-p", "2222", "root@db1", "uptime; exec \"$SHELL\" -l"}),
             QString("ssh -p 2222 root@db1 'uptime; exec \"$SHELL\" -l'"));
    // A trailing empty argument is kept as ''.
    QCOMPARE(shellCommandLine({"a", ""}), QString("a ''"));
    // An empty list gives an empty string, not a lone space.
    QCOMPARE(shellCommandLine({}), QString());
}

KELVO_TEST_MAIN(TestShellWords)
#include "tst_shellwords.moc"
