/*
 * Tests the SSH config parser. The cases cover which words of Host lines become aliases, which
 * HostName, User and Port values fill them, how Include brings in other files, and how bounds,
 * bytes that are not UTF-8 and files that are not regular are handled. Fixtures are written under
 * the test home's .ssh folder. They are written by QString path, or by raw bytes for names QFile
 * cannot hold, and cleanup removes that folder after each test so every case starts empty. Each
 * case either parses one file with a fresh Reading or writes the config file there and calls
 * readUserConfig. It then compares the hosts, or just the aliases, in output order.
 */
#include "KelvoTest.h"

#include "Models/SSHConfigParser.h"

#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Every fixture lives under this folder, and cleanup removes it after each test.
QString sshFolder() {
    return kelvo::test::homePath() + "/.ssh";
}

// Makes the parent folders first, since opening a QFile for writing does not create them. The file
// is closed when it goes out of scope.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Copies a fixture folder recursively, hidden entries included. QFile::copy does not overwrite, so
// the target should not yet hold the same names.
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

// Creates the file and its missing folders by the bytes of its path, which may not be UTF-8
// (QFile and QDir cannot name such files).
void writeFileAtBytes(const QByteArray& path, const QByteArray& bytes) {
    // Starts at index 1 so a leading slash is not taken as an empty folder name, then creates each
    // prefix that ends at a slash. For /h/.ssh/d/x it makes /h, /h/.ssh and /h/.ssh/d, and accepts
    // EEXIST for folders already there.
    for (qsizetype slash = path.indexOf('/', 1); slash > 0; slash = path.indexOf('/', slash + 1))
        QVERIFY(::mkdir(path.left(slash).constData(), 0755) == 0 || errno == EEXIST);
    // O_TRUNC replaces any earlier content, and O_CLOEXEC keeps the descriptor out of child
    // processes.
    const int descriptor = ::open(path.constData(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0644);
    QVERIFY(descriptor >= 0);
    // A short write counts as a failure: every byte must land in this one call.
    QCOMPARE(::write(descriptor, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
    ::close(descriptor);
}

// Removes a tree by its bytes: QDir cannot remove entries whose names are not UTF-8.
void removeTree(const QString& folder) {
    // Captures nothing, so it converts to the function pointer nftw needs. FTW_DEPTH visits a
    // folder's entries before the folder, so each folder is empty when it is removed. FTW_PHYS
    // removes a symbolic link itself rather than what it points to. The 16 bounds how many
    // descriptors nftw keeps open.
    const auto removeEntry = [](const char* path, const struct stat*, int, FTW*) {
        return ::remove(path);
    };
    ::nftw(QFile::encodeName(folder).constData(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}

// A fresh Reading per call means nothing seen by an earlier call is skipped. depth is where
// counting starts, and the path is passed as the local 8-bit bytes that parse takes.
QList<ConfigHost> parseFile(const QString& path, int depth = 0) {
    SSHConfigParser::Reading reading;
    SSHConfigParser::parse(QFile::encodeName(path), depth, reading);
    return reading.out;
}

QList<ConfigHost> parseText(const QString& text) {
    // The file sits in the .ssh folder, so the relative Include words used by the tests find their
    // targets beside it.
    const QString path = sshFolder() + "/inline";
    writeFile(path, text.toUtf8());
    return parseFile(path);
}

// Keeps output order, for tests where only which aliases came out, and in what order, matters.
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
    void onlyRegularFilesAreRead_data();
    void onlyRegularFilesAreRead();
    void bytesNotUtf8ReadAsReplacement_data();
    void bytesNotUtf8ReadAsReplacement();
    void includedNamesKeptAsBytes_data();
    void includedNamesKeptAsBytes();
    void eachFileIsReadOnce_data();
    void eachFileIsReadOnce();
    void shallowerIncludeReachesFurther();
    void boundsLeaveAliasesOutAndSaySo_data();
    void boundsLeaveAliasesOutAndSaySo();
    void hugeFileReadsLineByLine();
    void includeNamingABytesNameDirectly_data();
    void includeNamingABytesNameDirectly();
    void seenIsShared();
    void address_data();
    void address();
};

// Runs after every test function and data row. Removal goes by bytes because some tests create
// names that are not UTF-8.
void TestSSHConfigParser::cleanup() {
    removeTree(sshFolder());
}

// Each row parses its text through parseText and expects these hosts in order. A ConfigHost lists
// alias, host name, user and port, as the address rows below show.
void TestSSHConfigParser::lines_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<ConfigHost>>("hosts");
    using H = ConfigHost;

    // A lone asterisk is a pattern, so it yields no alias and its HostName fills nothing.
    QTest::newRow("asterisk only") << "Host *\n  HostName x\n" << QList<H>{};
    QTest::newRow("same word twice") << "Host web web\n" << QList<H>{{"web", "", "", ""}};
    // Words with !, ? or * are patterns and are left out; only the plain word remains.
    QTest::newRow("patterns and negations") << "Host a !b c? d*e\n" << QList<H>{{"a", "", "", ""}};
    // An alias keeps its first block: the second Host a block fills neither HostName nor the
    // still-empty User.
    QTest::newRow("first block wins") << "Host a\nHostName one\nHost a\nHostName two\nUser u\n"
                                      << QList<H>{{"a", "one", "", ""}};
    // Here a keeps 1 from its first block, while b, new in the second block, takes 2.
    QTest::newRow("later block fills only its new aliases")
        << "Host a\nHostName 1\nHost a b\nHostName 2\n"
        << QList<H>{{"a", "1", "", ""}, {"b", "2", "", ""}};
    QTest::newRow("first value wins") << "Host a\nHostName first\nHostName second\n"
                                      << QList<H>{{"a", "first", "", ""}};
    // An empty quoted value does not count, so the later HostName line still fills the field.
    QTest::newRow("empty value fills nothing") << "Host a\nHostName \"\"\nHostName real\n"
                                               << QList<H>{{"a", "real", "", ""}};
    QTest::newRow("one block, many aliases")
        << "Host a b\nUser u\nPort 2200\n"
        << QList<H>{{"a", "", "u", "2200"}, {"b", "", "u", "2200"}};
    // Keywords match in any case, but a value is taken whole, so # note stays part of the host
    // name.
    QTest::newRow("keywords in any case") << "HOST a\nHOSTNAME x # note\nuSeR me\nPORT 7\n"
                                          << QList<H>{{"a", "x # note", "me", "7"}};
    // On a Host line, # is an ordinary word and becomes an alias.
    QTest::newRow("hash inside host line")
        << "Host a # b\n"
        << QList<H>{{"a", "", "", ""}, {"#", "", "", ""}, {"b", "", "", ""}};
    QTest::newRow("comment lines") << "# Host x\n   # Host y\nHost z\n"
                                   << QList<H>{{"z", "", "", ""}};
    // On Host lines double quotes do not group words. Single quotes, in the next row, do keep a b
    // as one alias.
    QTest::newRow("double-quoted value is two aliases")
        << "Host \"a b\"\n"
        << QList<H>{{"a", "", "", ""}, {"b", "", "", ""}};
    QTest::newRow("single-quoted value is one alias") << "Host 'a b'\n"
                                                      << QList<H>{{"a b", "", "", ""}};
    // A pair of single quotes gives an empty alias in its place.
    QTest::newRow("empty single-quoted word")
        << "Host a '' b\n"
        << QList<H>{{"a", "", "", ""}, {"", "", "", ""}, {"b", "", "", ""}};
    // Match starts a block that fills no alias, so neither User line reaches a; Match all also
    // ends a's block.
    QTest::newRow("match block applies to nothing")
        << "Match host x\nUser u\nHost a\nMatch all\nUser v\n"
        << QList<H>{{"a", "", "", ""}};
    // Key and value may be split by =, by spaces or tabs, or both. A leading = and a doubled = are
    // accepted too.
    QTest::newRow("separators") << "Host=a\nHost = b\nHost  c\n\tHost\td\n=Host e\nHost==f\n"
                                << QList<H>{{"a", "", "", ""}, {"b", "", "", ""},
                                            {"c", "", "", ""}, {"d", "", "", ""},
                                            {"e", "", "", ""}, {"f", "", "", ""}};
    // A Host line without words and a HostName without a value leave everything unchanged.
    QTest::newRow("no value") << "Host\nHost \nHost a\nHostName\nHostName =\n"
                              << QList<H>{{"a", "", "", ""}};
    // Spaces, tabs and = are trimmed from both ends of a value, and a surrounding pair of double
    // quotes is removed, but single quotes stay.
    QTest::newRow("value trimming") << "Host a\nHostName  =\"h\"= \t\nUser 'u'\nPort \"2 2\"\n"
                                    << QList<H>{{"a", "h", "'u'", "2 2"}};
    QTest::newRow("whole value, inner quotes kept") << "Host a\nUser x \"y\" z\n"
                                                    << QList<H>{{"a", "", "x \"y\" z", ""}};
    // CR, U+2028, U+0085, form feed, vertical tab and U+2029 each end a line, and the last line
    // needs no break.
    QTest::newRow("every line break")
        << "Host a\rHostName h\u2028Host b\u0085User u\fHost c\vPort 1\u2029Host d"
        << QList<H>{{"a", "h", "", ""}, {"b", "", "u", ""}, {"c", "", "", "1"}, {"d", "", "", ""}};
    QTest::newRow("CRLF") << "Host a\r\n  HostName h\r\n" << QList<H>{{"a", "h", "", ""}};
    // No-break, ideographic and em spaces at either end of a line are trimmed.
    QTest::newRow("unicode spaces trimmed from lines")
        << "\u00a0\u3000Host a\u00a0\n\u2003HostName h\u3000\n"
        << QList<H>{{"a", "h", "", ""}};
    // The first line's key does not end at the no-break space, so that line is not a Host line.
    // Inside a value, the same space splits b from c.
    QTest::newRow("no-break space separates words, not the key")
        << "Host\u00a0a\nHost b\u00a0c\n"
        << QList<H>{{"b", "", "", ""}, {"c", "", "", ""}};
    QTest::newRow("other keys ignored") << "Host a\nIdentityFile ~/k\nProxyJump j\n"
                                        << QList<H>{{"a", "", "", ""}};
    // Keywords are compared without Unicode case folding, so U+017F does not count as s and those
    // lines are neither Host nor User.
    QTest::newRow("long s is not s in a keyword") << "Ho\u017ft a\nHost b\nU\u017fer u\n"
                                                  << QList<H>{{"b", "", "", ""}};
    // Port stays the text as written, leading zero included.
    QTest::newRow("port as written") << "Host a\nPort 022\n" << QList<H>{{"a", "", "", "022"}};
}

void TestSSHConfigParser::lines() {
    QFETCH(QString, text);
    QFETCH(QList<ConfigHost>, hosts);
    QCOMPARE(parseText(text), hosts);
}

// Copies the whole fixture tree into the .ssh folder and reads it as the user's config. The
// expected list is in the order reading meets the aliases, each alias once.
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
        {"latin", "", "", ""},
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

// The included file starts with no current block, so User fromInclude fills nothing. Back in the
// including file, outer's block resumes and takes HostName afterInclude, even though the included
// file opened inner.
void TestSSHConfigParser::includeKeepsBlockOfIncludingFile() {
    writeFile(sshFolder() + "/inc", "User fromInclude\nHost inner\n");
    const QList<ConfigHost> hosts = parseText("Host outer\nInclude inc\nHostName afterInclude\n");
    QCOMPARE(hosts, (QList<ConfigHost>{{"outer", "afterInclude", "", ""}, {"inner", "", "", ""}}));
}

// The second argument is the depth reading starts at, and a file is read only while its depth is
// at most 4. From 0 all five chain files are read, and from 1 chain1 to chain4 at depths 1 to 4.
// From 4 only chain1 is read, and from 5 not even the first file.
void TestSSHConfigParser::depthLimit() {
    copyTree(KELVO_FIXTURES "/models/ssh/chain", sshFolder() + "/chain");
    QCOMPARE(aliases(parseFile(sshFolder() + "/chain/1")),
             (QStringList{"chain1", "chain2", "chain3", "chain4", "chain5"}));
    QCOMPARE(aliases(parseFile(sshFolder() + "/chain/1", 1)),
             (QStringList{"chain1", "chain2", "chain3", "chain4"}));
    QCOMPARE(aliases(parseFile(sshFolder() + "/chain/1", 4)), QStringList{"chain1"});
    QVERIFY(parseFile(sshFolder() + "/chain/1", 5).isEmpty());
}

// A file that includes itself before and after its body gives the same hosts as the body alone:
// the repeat neither loops nor adds aliases.
void TestSSHConfigParser::selfIncludeAddsNothing() {
    const QString body = "Host a b\nHostName h\n";
    const QList<ConfigHost> plain = parseText(body);
    writeFile(sshFolder() + "/config", ("Include config\n" + body + "Include config\n").toUtf8());
    QCOMPARE(SSHConfigParser::readUserConfig(), plain);
}

// Both rows leave bytes empty: config is either absent or a folder, and neither case yields hosts
// or stops the read.
void TestSSHConfigParser::unreadableMainFile_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("asFolder");
    QTest::newRow("missing") << QByteArray() << false;
    QTest::newRow("a folder") << QByteArray() << true;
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

void TestSSHConfigParser::onlyRegularFilesAreRead_data() {
    QTest::addColumn<QString>("included");
    QTest::newRow("a pipe without writer") << sshFolder() + "/pipe";
    QTest::newRow("an endless device") << "/dev/zero";
    QTest::newRow("a folder") << sshFolder();
}

// Neither stalls start-up nor swallows the hosts around it.
void TestSSHConfigParser::onlyRegularFilesAreRead() {
    QFETCH(QString, included);
    QDir().mkpath(sshFolder());
    // The FIFO is made in every row, so the symbolic link below always has a pipe to point at.
    // Opening it with no writer would block.
    QCOMPARE(::mkfifo(QFile::encodeName(sshFolder() + "/pipe").constData(), 0600), 0);
    writeFile(sshFolder() + "/config",
              ("Host before\nInclude " + included + "\nHost after\n").toUtf8());
    // The included entry adds nothing, and before and after both remain.
    QCOMPARE(aliases(SSHConfigParser::readUserConfig()), (QStringList{"before", "after"}));

    QFile::rename(sshFolder() + "/config", sshFolder() + "/real");
    // config becomes a link to the pipe. A main file that is not a regular file yields no hosts.
    QCOMPARE(::symlink("pipe", QFile::encodeName(sshFolder() + "/config").constData()), 0);
    QVERIFY(SSHConfigParser::readUserConfig().isEmpty());
}

// Bytes that are not valid UTF-8 become U+FFFD and the rest of the line is kept. That is one per
// Latin-1 byte, three for the encoded surrogate, and two for the sequence cut off at the end of a
// last line without a break.
void TestSSHConfigParser::bytesNotUtf8ReadAsReplacement_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<ConfigHost>>("hosts");
    using H = ConfigHost;
    const QString r = QStringLiteral("\ufffd");
    QTest::newRow("latin-1 in a comment") << QByteArray("# caf\xe9\nHost a b\n  HostName h\n")
                                          << QList<H>{{"a", "h", "", ""}, {"b", "h", "", ""}};
    QTest::newRow("latin-1 in an alias") << QByteArray("Host caf\xe9\nHost b\n")
                                         << QList<H>{{"caf" + r, "", "", ""}, {"b", "", "", ""}};
    QTest::newRow("latin-1 in a value")
        << QByteArray("Host a\nUser j\xf6rg\n") << QList<H>{{"a", "", "j" + r + "rg", ""}};
    QTest::newRow("encoded surrogate")
        << QByteArray("Host a\xed\xa0\x80\n") << QList<H>{{"a" + r + r + r, "", "", ""}};
    QTest::newRow("truncated sequence at the end")
        << QByteArray("Host a\nHost \xe4\xb8") << QList<H>{{"a", "", "", ""}, {r + r, "", "", ""}};
    // Valid multibyte UTF-8 decodes unchanged.
    QTest::newRow("valid UTF-8 unchanged")
        << QByteArray("Host \xe7\x94\x9f\xe4\xba\xa7\n") << QList<H>{{"生产", "", "", ""}};
}

void TestSSHConfigParser::bytesNotUtf8ReadAsReplacement() {
    QFETCH(QByteArray, bytes);
    QFETCH(QList<ConfigHost>, hosts);
    writeFile(sshFolder() + "/config", bytes);
    QCOMPARE(SSHConfigParser::readUserConfig(), hosts);
}

// Each row makes a file whose name is given as bytes and includes it through a glob. The file must
// still be opened and its host placed between before and after. In the absolute pattern row, ?
// matches the one byte that is not UTF-8.
void TestSSHConfigParser::includedNamesKeptAsBytes_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("include");
    QTest::newRow("latin-1 name") << QByteArray("inc.d/caf\xe9.conf") << "inc.d/*";
    QTest::newRow("invalid byte only") << QByteArray("inc.d/\xff") << "inc.d/*";
    QTest::newRow("encoded surrogate") << QByteArray("inc.d/\xed\xa0\x80") << "inc.d/*";
    QTest::newRow("folder not UTF-8") << QByteArray("inc.d/\xfe\xfe/config") << "inc.d/*/config";
    QTest::newRow("valid UTF-8 name") << QByteArray("inc.d/\xe9\x85\x8d\xe7\xbd\xae") << "inc.d/*";
    QTest::newRow("absolute pattern")
        << QByteArray("inc.d/caf\xe9.conf") << sshFolder() + "/inc.d/caf?.conf";
}

void TestSSHConfigParser::includedNamesKeptAsBytes() {
    QFETCH(QByteArray, name);
    QFETCH(QString, include);
    writeFileAtBytes(QFile::encodeName(sshFolder()) + '/' + name, "Host included\nUser u\n");
    QCOMPARE(parseText("Host before\nInclude " + include + "\nHost after\n"),
             (QList<ConfigHost>{
                 {"before", "", "", ""}, {"included", "", "u", ""}, {"after", "", "", ""}}));
}

void TestSSHConfigParser::eachFileIsReadOnce_data() {
    QTest::addColumn<QString>("shape");
    QTest::addColumn<int>("files");
    QTest::newRow("300 files of one folder") << "folder" << 300;
    QTest::newRow("150 files that each include one common file") << "common" << 150;
    QTest::newRow("20 files that each include all of them") << "mesh" << 20;
}

// Every alias ssh reads is listed, however many files name the same ones.
void TestSSHConfigParser::eachFileIsReadOnce() {
    QFETCH(QString, shape);
    QFETCH(int, files);
    QStringList expected;
    for (int i = 0; i < files; ++i) {
        // Three padded digits, f000 to f299, make name order match creation order, which the
        // expected list relies on for the glob's results; i = 7 gives f007.
        const QString alias = QStringLiteral("f%1").arg(i, 3, 10, QLatin1Char('0'));
        QByteArray body = "Host " + alias.toUtf8() + "\n";
        if (shape == "common")
            body += "Include common\n";
        else if (shape == "mesh")
            body += "Include d/*\n";
        writeFile(sshFolder() + "/d/" + alias, body);
        expected << alias;
        // Only the first file to include common reads it, so c1 and c2 appear right after f000 and
        // later includes add nothing.
        if (shape == "common" && i == 0)
            expected << "c1"
                     << "c2";
    }
    writeFile(sshFolder() + "/common", "Host c1 c2\nHostName shared\n");
    // The main file includes all of d and then opens after. The check on after's HostName h below
    // shows its block survives the includes.
    writeFile(sshFolder() + "/config", "Include d/*\nHost after\nHostName h\n");
    expected << "after";

    SSHConfigParser::Reading reading;
    SSHConfigParser::parse(QFile::encodeName(sshFolder() + "/config"), 0, reading);
    QCOMPARE(aliases(reading.out), expected);
    QCOMPARE(reading.out.constLast().hostName, QString("h"));
    // No bound was reached, so nothing was left out.
    QVERIFY(!reading.cut);
    if (shape == "mesh") {
        // Read again only where a shallower include reaches beyond the depth limit.
        QVERIFY(reading.filesRead <= 1 + files * 5);
    } else {
        // Each file is read once: 1 + 300 = 301 for the folder shape, and 1 + 150 + 1 = 152 when
        // common is shared.
        QCOMPARE(reading.filesRead, 1 + files + (shape == "common" ? 1 : 0));
    }
}

// A file first met near the depth limit and later less deep is read again, so that what it
// includes is not lost.
void TestSSHConfigParser::shallowerIncludeReachesFurther() {
    // Under chain/1 the chain ends at chain4, at the deepest read depth, as depthLimit shows. The
    // second Include meets chain/4 at depth 1, and reading it again reaches chain5 without
    // repeating chain4.
    copyTree(KELVO_FIXTURES "/models/ssh/chain", sshFolder() + "/chain");
    writeFile(sshFolder() + "/config", "Include chain/1\nInclude chain/4\n");
    QCOMPARE(aliases(SSHConfigParser::readUserConfig()),
             (QStringList{"chain1", "chain2", "chain3", "chain4", "chain5"}));
}

// The test below sets lineLimit to 64, so the 100-character word makes any line holding it too
// long. cut records that something was left out.
void TestSSHConfigParser::boundsLeaveAliasesOutAndSaySo_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("aliasLimit");
    QTest::addColumn<bool>("expired");
    QTest::addColumn<QList<ConfigHost>>("hosts");
    QTest::addColumn<bool>("cut");
    using H = ConfigHost;
    const QByteArray longWord(100, 'x');
    // With aliasLimit 3, d and e are dropped, HostName h still fills c, and cut is set.
    QTest::newRow("more aliases than the bound")
        << QByteArray("Host a b\nHost c d e\nHostName h\n") << 3 << false
        << QList<H>{{"a", "", "", ""}, {"b", "", "", ""}, {"c", "h", "", ""}} << true;
    // A repeated alias does not count toward the limit, so exactly three distinct aliases cut
    // nothing.
    QTest::newRow("exactly the bound")
        << QByteArray("Host a b c\nHost a\n") << 3 << false
        << QList<H>{{"a", "", "", ""}, {"b", "", "", ""}, {"c", "", "", ""}} << false;
    // A Host line that is too long is dropped whole, so b is missing and the HostName after it
    // fills nothing; c is then read as usual.
    QTest::newRow("too long a host line")
        << "Host a\nHost b " + longWord + "\nHostName h\nHost c\n"
        << 100 << false << QList<H>{{"a", "", "", ""}, {"c", "", "", ""}} << true;
    // Only the value that is too long is dropped, and User u on the next line still fills a.
    QTest::newRow("too long a host name") << "Host a\nHostName " + longWord + "\nUser u\n"
                                          << 100 << false << QList<H>{{"a", "", "u", ""}} << true;
    QTest::newRow("too long an include") << "Include " + longWord + "\nHost a\n"
                                         << 100 << false << QList<H>{{"a", "", "", ""}} << true;
    // Long comments, other keys and Match lines carry nothing that is kept, so they do not set
    // cut. The Match still begins a block, so User u fills nothing.
    QTest::newRow("too long a comment") << "# " + longWord + "\nHost a\n"
                                        << 100 << false << QList<H>{{"a", "", "", ""}} << false;
    QTest::newRow("too long a line of another key")
        << "Host a\nLocalCommand " + longWord + "\nUser u\n"
        << 100 << false << QList<H>{{"a", "", "u", ""}} << false;
    QTest::newRow("too long a match line") << "Host a\nMatch exec " + longWord + "\nUser u\n"
                                           << 100 << false << QList<H>{{"a", "", "", ""}} << false;
    // The same holds for a last line without a break.
    QTest::newRow("too long a line without an end")
        << "Host a\nHost " + longWord << 100 << false << QList<H>{{"a", "", "", ""}} << true;
    // A deadline of zero has already expired, so nothing is read and cut is set.
    QTest::newRow("out of time") << QByteArray("Host a\n") << 100 << true << QList<H>{} << true;
}

void TestSSHConfigParser::boundsLeaveAliasesOutAndSaySo() {
    QFETCH(QByteArray, text);
    QFETCH(int, aliasLimit);
    QFETCH(bool, expired);
    QFETCH(QList<ConfigHost>, hosts);
    QFETCH(bool, cut);
    writeFile(sshFolder() + "/config", text);
    SSHConfigParser::Reading reading;
    reading.aliasLimit = aliasLimit;
    // Any line longer than 64 is too long for these rows.
    reading.lineLimit = 64;
    if (expired)
        reading.deadline = QDeadlineTimer(0);
    SSHConfigParser::parse(QFile::encodeName(sshFolder() + "/config"), 0, reading);
    QCOMPARE(reading.out, hosts);
    QCOMPARE(reading.cut, cut);
}

// Line by line, so that a huge file costs no more memory than its longest kept line.
void TestSSHConfigParser::hugeFileReadsLineByLine() {
    QByteArray chunk;
    // 4096 lines of 60 bytes each make a 240 KiB chunk, written until the file reaches 8 MiB (8 <<
    // 20 bytes).
    for (int i = 0; i < 4096; ++i)
        chunk += "# filler line that says nothing at all, over and over again\n";
    QDir().mkpath(sshFolder());
    QFile big(sshFolder() + "/big");
    QVERIFY(big.open(QIODevice::WriteOnly));
    big.write("Host first\n");
    // Large enough to span many reads, small enough for the reading's time limit under sanitizers.
    while (big.size() < (qint64(8) << 20))
        big.write(chunk);
    // The last host uses CRLF and a U+2028 break, so line ends are still found after many reads.
    big.write("Host last\r\n  HostName h\u2028");
    big.close();
    writeFile(sshFolder() + "/config", "Include big\nHost after\n");
    // Starts true so the check below shows that readUserConfig wrote false.
    bool cut = true;
    QCOMPARE(aliases(SSHConfigParser::readUserConfig(&cut)),
             (QStringList{"first", "last", "after"}));
    QVERIFY(!cut);
}

// Each name is written as bytes and named directly by the Include word, not through a glob.
void TestSSHConfigParser::includeNamingABytesNameDirectly_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("invalid byte") << QByteArray("f\xff.conf");
    QTest::newRow("latin-1 letter") << QByteArray("caf\xe9.conf");
    QTest::newRow("encoded surrogate") << QByteArray("\xed\xa0\x80.conf");
    QTest::newRow("four-byte letter beside an invalid byte") << QByteArray("\xf0\x90\x82\x80\x85");
}

// The word keeps the bytes it had in the file, as ssh opens it.
void TestSSHConfigParser::includeNamingABytesNameDirectly() {
    QFETCH(QByteArray, name);
    writeFileAtBytes(QFile::encodeName(sshFolder()) + '/' + name, "Host included\n");
    writeFileAtBytes(QFile::encodeName(sshFolder()) + "/config",
                     "Host before\nInclude " + name + "\nHost after\n");
    QCOMPARE(aliases(SSHConfigParser::readUserConfig()),
             (QStringList{"before", "included", "after"}));
}

// A Reading can be passed in already holding aliases. a in seen is skipped, b is added with
// HostName one, the earlier output x stays first, and seen gains b.
void TestSSHConfigParser::seenIsShared() {
    writeFile(sshFolder() + "/one", "Host a b\nHostName one\n");
    SSHConfigParser::Reading reading;
    reading.seen = {"a"};
    reading.out = {{"x", "", "", ""}};
    SSHConfigParser::parse(QFile::encodeName(sshFolder() + "/one"), 0, reading);
    QCOMPARE(reading.out, (QList<ConfigHost>{{"x", "", "", ""}, {"b", "one", "", ""}}));
    QCOMPARE(reading.seen, (QSet<QString>{"a", "b"}));
}

// address gives user@host:port, where the host is HostName or else the alias. user@ appears only
// with a user, and the port is left out only when it is exactly the text 22, so 022 and ssh are
// shown.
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
