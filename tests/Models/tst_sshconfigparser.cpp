#include "KelvoTest.h"

#include "Models/SSHConfigParser.h"

namespace {

QString sshFolder() {
    return kelvo::test::homePath() + "/.ssh";
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

void copyTree(const QString& from, const QString& to) {
    QDir().mkpath(to);
    const QDir source(from);
    for (const QFileInfo& info :
         source.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QString target = to + "/" + info.fileName();
        if (info.isDir())
            copyTree(info.filePath(), target);
        else
            QVERIFY(QFile::copy(info.filePath(), target));
    }
}

QList<ConfigHost> parseFile(const QString& path, int depth = 0) {
    QSet<QString> seen;
    QList<ConfigHost> out;
    SSHConfigParser::parse(path, depth, seen, out);
    return out;
}

QList<ConfigHost> parseText(const QString& text) {
    const QString path = sshFolder() + "/inline";
    writeFile(path, text.toUtf8());
    return parseFile(path);
}

QStringList aliases(const QList<ConfigHost>& hosts) {
    QStringList list;
    for (const ConfigHost& host : hosts)
        list << host.alias;
    return list;
}

} // namespace

class TestSSHConfigParser : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup();

    void lines_data();
    void lines();
    void readsFixtureTree();
    void includeForms();
    void includeKeepsBlockOfIncludingFile();
    void depthLimit();
    void selfIncludeAddsNothing();
    void unreadableMainFile_data();
    void unreadableMainFile();
    void seenIsShared();
    void address_data();
    void address();
};

void TestSSHConfigParser::cleanup() {
    QDir(sshFolder()).removeRecursively();
}

void TestSSHConfigParser::lines_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<ConfigHost>>("hosts");
    using H = ConfigHost;

    QTest::newRow("asterisk only") << "Host *\n  HostName x\n" << QList<H>{};
    QTest::newRow("same word twice") << "Host web web\n" << QList<H>{{"web", "", "", ""}};
    QTest::newRow("patterns and negations") << "Host a !b c? d*e\n" << QList<H>{{"a", "", "", ""}};
    QTest::newRow("first block wins") << "Host a\nHostName one\nHost a\nHostName two\nUser u\n"
                                      << QList<H>{{"a", "one", "", ""}};
    QTest::newRow("later block fills only its new aliases")
        << "Host a\nHostName 1\nHost a b\nHostName 2\n"
        << QList<H>{{"a", "1", "", ""}, {"b", "2", "", ""}};
    QTest::newRow("first value wins") << "Host a\nHostName first\nHostName second\n"
                                      << QList<H>{{"a", "first", "", ""}};
    QTest::newRow("empty value fills nothing") << "Host a\nHostName \"\"\nHostName real\n"
                                               << QList<H>{{"a", "real", "", ""}};
    QTest::newRow("one block, many aliases")
        << "Host a b\nUser u\nPort 2200\n"
        << QList<H>{{"a", "", "u", "2200"}, {"b", "", "u", "2200"}};
    QTest::newRow("keywords in any case") << "HOST a\nHOSTNAME x # note\nuSeR me\nPORT 7\n"
                                          << QList<H>{{"a", "x # note", "me", "7"}};
    QTest::newRow("hash inside host line")
        << "Host a # b\n"
        << QList<H>{{"a", "", "", ""}, {"#", "", "", ""}, {"b", "", "", ""}};
    QTest::newRow("comment lines") << "# Host x\n   # Host y\nHost z\n"
                                   << QList<H>{{"z", "", "", ""}};
    QTest::newRow("double-quoted value is two aliases")
        << "Host \"a b\"\n"
        << QList<H>{{"a", "", "", ""}, {"b", "", "", ""}};
    QTest::newRow("single-quoted value is one alias") << "Host 'a b'\n"
                                                      << QList<H>{{"a b", "", "", ""}};
    QTest::newRow("empty single-quoted word")
        << "Host a '' b\n"
        << QList<H>{{"a", "", "", ""}, {"", "", "", ""}, {"b", "", "", ""}};
    QTest::newRow("match block applies to nothing")
        << "Match host x\nUser u\nHost a\nMatch all\nUser v\n"
        << QList<H>{{"a", "", "", ""}};
    QTest::newRow("separators") << "Host=a\nHost = b\nHost  c\n\tHost\td\n=Host e\nHost==f\n"
                                << QList<H>{{"a", "", "", ""}, {"b", "", "", ""},
                                            {"c", "", "", ""}, {"d", "", "", ""},
                                            {"e", "", "", ""}, {"f", "", "", ""}};
    QTest::newRow("no value") << "Host\nHost \nHost a\nHostName\nHostName =\n"
                              << QList<H>{{"a", "", "", ""}};
    QTest::newRow("value trimming") << "Host a\nHostName  =\"h\"= \t\nUser 'u'\nPort \"2 2\"\n"
                                    << QList<H>{{"a", "h", "'u'", "2 2"}};
    QTest::newRow("whole value, inner quotes kept") << "Host a\nUser x \"y\" z\n"
                                                    << QList<H>{{"a", "", "x \"y\" z", ""}};
    QTest::newRow("every line break")
        << "Host a\rHostName h\u2028Host b\u0085User u\fHost c\vPort 1\u2029Host d"
        << QList<H>{{"a", "h", "", ""}, {"b", "", "u", ""}, {"c", "", "", "1"}, {"d", "", "", ""}};
    QTest::newRow("CRLF") << "Host a\r\n  HostName h\r\n" << QList<H>{{"a", "h", "", ""}};
    QTest::newRow("unicode spaces trimmed from lines")
        << "\u00a0\u3000Host a\u00a0\n\u2003HostName h\u3000\n"
        << QList<H>{{"a", "h", "", ""}};
    QTest::newRow("no-break space separates words, not the key")
        << "Host\u00a0a\nHost b\u00a0c\n"
        << QList<H>{{"b", "", "", ""}, {"c", "", "", ""}};
    QTest::newRow("other keys ignored") << "Host a\nIdentityFile ~/k\nProxyJump j\n"
                                        << QList<H>{{"a", "", "", ""}};
    QTest::newRow("port as written") << "Host a\nPort 022\n" << QList<H>{{"a", "", "", "022"}};
}

void TestSSHConfigParser::lines() {
    QFETCH(QString, text);
    QFETCH(QList<ConfigHost>, hosts);
    QCOMPARE(parseText(text), hosts);
}

void TestSSHConfigParser::readsFixtureTree() {
    copyTree(KELVO_FIXTURES "/models/ssh", sshFolder());
    const QList<ConfigHost> hosts = SSHConfigParser::readUserConfig();
    const QList<ConfigHost> expected{
        {"alpha", "a.example.com", "", ""},
        {"beta", "", "b", ""},
        {"web", "web.example.com", "deploy", "2222"},
        {"db", "10.0.0.5", "", ""},
        {"db-replica", "10.0.0.5", "", ""},
        {"chain1", "c1", "", ""},
        {"chain2", "c2", "", ""},
        {"chain3", "c3", "", ""},
        {"chain4", "c4", "", ""},
        {"selfalias", "", "", ""},
        {"spaced", "", "", ""},
    };
    QCOMPARE(hosts, expected);
}

void TestSSHConfigParser::includeForms() {
    const QString absolute = kelvo::test::homePath() + "/elsewhere/abs.conf";
    writeFile(absolute, "Host absolute\n");
    writeFile(sshFolder() + "/tilde.conf", "Host tilde\n");
    writeFile(sshFolder() + "/q/one", "Host q1\n");
    writeFile(sshFolder() + "/q/two", "Host q2\n");
    writeFile(sshFolder() + "/[x]", "Host bracket\n");
    writeFile(sshFolder() + "/{b,c}", "Host brace\n");
    const QString text = "Include " + absolute +
                         "\nInclude ~/.ssh/tilde.conf ~no_such_user_kelvo/x nothing/*\n"
                         "Include q/t?? q/o*\n"
                         "Include {b,c}\n";
    QCOMPARE(aliases(parseText(text)), (QStringList{"absolute", "tilde", "q2", "q1", "brace"}));
}

void TestSSHConfigParser::includeKeepsBlockOfIncludingFile() {
    writeFile(sshFolder() + "/inc", "User fromInclude\nHost inner\n");
    const QList<ConfigHost> hosts = parseText("Host outer\nInclude inc\nHostName afterInclude\n");
    QCOMPARE(hosts, (QList<ConfigHost>{{"outer", "afterInclude", "", ""}, {"inner", "", "", ""}}));
}

void TestSSHConfigParser::depthLimit() {
    copyTree(KELVO_FIXTURES "/models/ssh/chain", sshFolder() + "/chain");
    QCOMPARE(aliases(parseFile(sshFolder() + "/chain/1")),
             (QStringList{"chain1", "chain2", "chain3", "chain4", "chain5"}));
    QCOMPARE(aliases(parseFile(sshFolder() + "/chain/1", 1)),
             (QStringList{"chain1", "chain2", "chain3", "chain4"}));
    QCOMPARE(aliases(parseFile(sshFolder() + "/chain/1", 4)), QStringList{"chain1"});
    QVERIFY(parseFile(sshFolder() + "/chain/1", 5).isEmpty());
}

void TestSSHConfigParser::selfIncludeAddsNothing() {
    const QString body = "Host a b\nHostName h\n";
    const QList<ConfigHost> plain = parseText(body);
    writeFile(sshFolder() + "/config", ("Include config\n" + body + "Include config\n").toUtf8());
    QCOMPARE(SSHConfigParser::readUserConfig(), plain);
}

void TestSSHConfigParser::unreadableMainFile_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("asFolder");
    QTest::newRow("missing") << QByteArray() << false;
    QTest::newRow("a folder") << QByteArray() << true;
    QTest::newRow("latin-1") << QByteArray("Host caf\xe9\nHost b\n") << false;
    QTest::newRow("encoded surrogate") << QByteArray("Host a\xed\xa0\x80\n") << false;
    QTest::newRow("truncated sequence") << QByteArray("Host a\nHost \xe4\xb8") << false;
}

void TestSSHConfigParser::unreadableMainFile() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, asFolder);
    const QString config = sshFolder() + "/config";
    if (asFolder)
        QDir().mkpath(config);
    else if (!bytes.isEmpty())
        writeFile(config, bytes);
    QVERIFY(SSHConfigParser::readUserConfig().isEmpty());
}

void TestSSHConfigParser::seenIsShared() {
    writeFile(sshFolder() + "/one", "Host a b\nHostName one\n");
    QSet<QString> seen{"a"};
    QList<ConfigHost> out{{"x", "", "", ""}};
    SSHConfigParser::parse(sshFolder() + "/one", 0, seen, out);
    QCOMPARE(out, (QList<ConfigHost>{{"x", "", "", ""}, {"b", "one", "", ""}}));
    QCOMPARE(seen, (QSet<QString>{"a", "b"}));
}

void TestSSHConfigParser::address_data() {
    QTest::addColumn<ConfigHost>("host");
    QTest::addColumn<QString>("address");
    QTest::newRow("alias only") << ConfigHost{"web", "", "", ""} << "web";
    QTest::newRow("everything") << ConfigHost{"web", "h.example", "me", "2222"}
                                << "me@h.example:2222";
    QTest::newRow("port 22 hidden") << ConfigHost{"web", "", "me", "22"} << "me@web";
    QTest::newRow("port 022 shown") << ConfigHost{"web", "", "", "022"} << "web:022";
    QTest::newRow("port text as written") << ConfigHost{"web", "", "", "ssh"} << "web:ssh";
}

void TestSSHConfigParser::address() {
    QFETCH(ConfigHost, host);
    QFETCH(QString, address);
    QCOMPARE(host.address(), address);
}

KELVO_TEST_MAIN(TestSSHConfigParser)
#include "tst_sshconfigparser.moc"
