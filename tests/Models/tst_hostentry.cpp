#include "KelvoTest.h"

#include "Models/HostEntry.h"

#include <QJsonDocument>
#include <QSet>

namespace {

HostEntry entry(const QString& host, const QString& user = {}, qint64 port = 22) {
    HostEntry e;
    e.host = host;
    e.user = user;
    e.port = port;
    return e;
}

QJsonObject object(const QByteArray& json) {
    return QJsonDocument::fromJson(json).object();
}

} // namespace

class TestHostEntry : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void newRecord();
    void address_data();
    void address();
    void sshArgs_data();
    void sshArgs();
    void equalityAndHash();
    void toJson();
    void fromJsonLenient_data();
    void fromJsonLenient();
    void fromJsonKeepsId();
    void portRoundTripsExactly_data();
    void portRoundTripsExactly();
};

void TestHostEntry::newRecord() {
    const HostEntry a, b;
    QVERIFY(!a.id.isNull());
    QVERIFY(a.id != b.id);
    QCOMPARE(a.port, 22);
    QVERIFY(a.name.isEmpty() && a.host.isEmpty() && a.note.isEmpty());
}

void TestHostEntry::address_data() {
    QTest::addColumn<HostEntry>("record");
    QTest::addColumn<QString>("address");
    QTest::newRow("user and port") << entry("db1", "root", 2222) << "root@db1:2222";
    QTest::newRow("host only") << entry("db1") << "db1";
    QTest::newRow("port 0") << entry("db1", {}, 0) << "db1:0";
    QTest::newRow("negative port") << entry("db1", {}, -5) << "db1:-5";
    QTest::newRow("empty host") << entry({}, "root") << "root@";
}

void TestHostEntry::address() {
    QFETCH(HostEntry, record);
    QFETCH(QString, address);
    QCOMPARE(record.address(), address);
}

void TestHostEntry::sshArgs_data() {
    QTest::addColumn<HostEntry>("record");
    QTest::addColumn<QStringList>("args");
    const QString home = kelvo::test::homePath();
    const QString suffix = "; exec \"$SHELL\" -l";

    HostEntry full = entry("db1", "root", 2222);
    full.identityFile = "~/.ssh/key";
    full.extraArgs = "-A -v";
    full.startupCommand = "uptime";
    QTest::newRow("everything but a jump host") << full << QStringList{"-o",
                                                                       "ServerAliveInterval=30",
                                                                       "-p",
                                                                       "2222",
                                                                       "-i",
                                                                       home + "/.ssh/key",
                                                                       "-A",
                                                                       "-v",
                                                                       "-t",
                                                                       "root@db1",
                                                                       "uptime" + suffix};
    QTest::newRow("host only") << entry("db1")
                               << QStringList{"-o", "ServerAliveInterval=30", "db1"};
    QTest::newRow("port 0") << entry("db1", {}, 0)
                            << QStringList{"-o", "ServerAliveInterval=30", "-p", "0", "db1"};
    QTest::newRow("negative port")
        << entry("db1", {}, -1) << QStringList{"-o", "ServerAliveInterval=30", "-p", "-1", "db1"};
    QTest::newRow("empty host and user")
        << entry({}) << QStringList{"-o", "ServerAliveInterval=30", ""};
    QTest::newRow("user, empty host")
        << entry({}, "root") << QStringList{"-o", "ServerAliveInterval=30", "root@"};

    HostEntry plainKey = entry("h");
    plainKey.identityFile = "keys/id_ed25519";
    QTest::newRow("identity without tilde")
        << plainKey << QStringList{"-o", "ServerAliveInterval=30", "-i", "keys/id_ed25519", "h"};

    HostEntry unknownUserKey = entry("h");
    unknownUserKey.identityFile = "~no_such_user_kelvo/key";
    QTest::newRow("tilde of an unknown user")
        << unknownUserKey
        << QStringList{"-o", "ServerAliveInterval=30", "-i", "~no_such_user_kelvo/key", "h"};

    HostEntry rootKey = entry("h");
    rootKey.identityFile = "~root/.ssh/id";
    QTest::newRow("tilde of root")
        << rootKey << QStringList{"-o", "ServerAliveInterval=30", "-i", "/root/.ssh/id", "h"};

    HostEntry jump = entry("h");
    jump.jumpHost = "bastion -x";
    QTest::newRow("jump host unchanged")
        << jump << QStringList{"-o", "ServerAliveInterval=30", "-J", "bastion -x", "h"};

    HostEntry blanks = entry("h");
    blanks.extraArgs = "   ";
    blanks.startupCommand = " ";
    QTest::newRow("blank extra args and startup command")
        << blanks << QStringList{"-o", "ServerAliveInterval=30", "-t", "h", " " + suffix};

    HostEntry quoted = entry("h");
    quoted.extraArgs = "-o 'ProxyCommand=nc %h %p' -L\t8080:localhost:80";
    QTest::newRow("extra args split into words")
        << quoted << QStringList{"-o", "ServerAliveInterval=30", "-o", "ProxyCommand=nc %h %p",
                                 "-L", "8080:localhost:80",      "h"};

    // Odd text stays one argument each: nothing here is ever seen by a local shell.
    HostEntry odd = entry("-oProxyCommand=touch /tmp/x", "a b;c");
    odd.jumpHost = "$(id)";
    QTest::newRow("odd text stays whole")
        << odd
        << QStringList{"-o", "ServerAliveInterval=30", "-J", "$(id)",
                       "a b;c@-oProxyCommand=touch /tmp/x"};

    // A destination that begins with "-" must not reach ssh as an option.
    QTest::newRow("host begins with a dash")
        << entry("-V") << QStringList{"-o", "ServerAliveInterval=30", "--", "-V"};
    QTest::newRow("user begins with a dash")
        << entry("h", "-oProxyCommand=touch /tmp/x")
        << QStringList{"-o", "ServerAliveInterval=30", "--", "-oProxyCommand=touch /tmp/x@h"};
    QTest::newRow("host with a dash after a user")
        << entry("-V", "root") << QStringList{"-o", "ServerAliveInterval=30", "root@-V"};
    QTest::newRow("dash inside the host")
        << entry("web-1") << QStringList{"-o", "ServerAliveInterval=30", "web-1"};
    QTest::newRow("lone dash") << entry("-")
                               << QStringList{"-o", "ServerAliveInterval=30", "--", "-"};
    QTest::newRow("double dash") << entry("--")
                                 << QStringList{"-o", "ServerAliveInterval=30", "--", "--"};
    HostEntry dashedWithCommand = entry("-V", {}, 2222);
    dashedWithCommand.startupCommand = "uptime";
    QTest::newRow("dash host, port and startup command")
        << dashedWithCommand
        << QStringList{"-o", "ServerAliveInterval=30", "-p", "2222", "-t", "--",
                       "-V", "uptime" + suffix};
}

void TestHostEntry::sshArgs() {
    QFETCH(HostEntry, record);
    QFETCH(QStringList, args);
    QCOMPARE(record.sshArgs(), args);
}

void TestHostEntry::equalityAndHash() {
    HostEntry a = entry("db1", "root", 2222);
    a.note = "n";
    HostEntry b = a;
    QCOMPARE(a, b);
    QCOMPARE(qHash(a), qHash(b));
    QCOMPARE(qHash(a, 7), qHash(b, 7));

    b.note = "m";
    QVERIFY(a != b);
    b = a;
    b.id = QUuid::createUuid();
    QVERIFY(a != b);
    b = a;
    b.port = 22;
    QVERIFY(a != b);

    const QSet<HostEntry> set{a, a, b};
    QCOMPARE(set.size(), 2);
}

void TestHostEntry::toJson() {
    HostEntry e = entry("db1", "root", 2222);
    e.id = QUuid::fromString(QStringLiteral("0b4b27a3-5d3c-4a8a-9f0e-1a2b3c4d5e6f"));
    e.name = "名字";
    e.extraArgs = "-A";
    const QJsonObject json = e.toJson();
    QCOMPARE(json.keys(),
             (QStringList{"extraArgs", "group", "host", "id", "identityFile", "jumpHost", "name",
                          "note", "port", "startupCommand", "user"}));
    QCOMPARE(json.value("id").toString(), QString("0B4B27A3-5D3C-4A8A-9F0E-1A2B3C4D5E6F"));
    QVERIFY(json.value("port").isDouble());
    QCOMPARE(json.value("port").toInteger(), 2222);
    QCOMPARE(json.value("group").toString(), QString(""));
    QVERIFY(json.value("group").isString());
    QCOMPARE(HostEntry::fromJson(json), e);
}

void TestHostEntry::fromJsonLenient_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("port");

    QTest::newRow("empty object") << QByteArray("{}") << ""
                                  << "" << qint64(22);
    QTest::newRow("port as string") << QByteArray(R"({"host":"h","port":"2222"})") << "h"
                                    << "" << qint64(22);
    QTest::newRow("port fraction") << QByteArray(R"({"port":22.5})") << ""
                                   << "" << qint64(22);
    QTest::newRow("port integral float") << QByteArray(R"({"port":2222.0})") << ""
                                         << "" << qint64(2222);
    QTest::newRow("port too large") << QByteArray(R"({"port":9223372036854775808})") << ""
                                    << "" << qint64(22);
    QTest::newRow("port null") << QByteArray(R"({"port":null})") << ""
                               << "" << qint64(22);
    QTest::newRow("port negative") << QByteArray(R"({"port":-7})") << ""
                                   << "" << qint64(-7);
    QTest::newRow("name as number") << QByteArray(R"({"name":5,"host":"h"})") << "h"
                                    << "" << qint64(22);
    QTest::newRow("host key in other case") << QByteArray(R"({"Host":"h","name":"n"})") << ""
                                            << "n" << qint64(22);
    QTest::newRow("unknown keys") << QByteArray(R"({"extra":1,"host":"h"})") << "h"
                                  << "" << qint64(22);
}

void TestHostEntry::fromJsonLenient() {
    QFETCH(QByteArray, json);
    QFETCH(QString, host);
    QFETCH(QString, name);
    QFETCH(qint64, port);
    const HostEntry e = HostEntry::fromJson(object(json));
    QCOMPARE(e.host, host);
    QCOMPARE(e.name, name);
    QCOMPARE(e.port, port);
    QVERIFY(!e.id.isNull());
}

void TestHostEntry::fromJsonKeepsId() {
    const QUuid expected =
        QUuid::fromString(QStringLiteral("0b4b27a3-5d3c-4a8a-9f0e-1a2b3c4d5e6f"));
    QCOMPARE(HostEntry::fromJson(object(R"({"id":"0b4b27a3-5d3c-4a8a-9f0e-1a2b3c4d5e6f"})")).id,
             expected);
    QCOMPARE(HostEntry::fromJson(object(R"({"id":"00000000-0000-0000-0000-000000000000"})")).id,
             QUuid());
    for (const QByteArray& bad : {QByteArray(R"({"id":"{0b4b27a3-5d3c-4a8a-9f0e-1a2b3c4d5e6f}"})"),
                                  QByteArray(R"({"id":"0b4b27a35d3c4a8a9f0e1a2b3c4d5e6f"})"),
                                  QByteArray(R"({"id":"zb4b27a3-5d3c-4a8a-9f0e-1a2b3c4d5e6f"})"),
                                  QByteArray(R"({"id":42})")}) {
        const QUuid id = HostEntry::fromJson(object(bad)).id;
        QVERIFY2(!id.isNull() && id != expected, bad.constData());
    }
}

void TestHostEntry::portRoundTripsExactly_data() {
    QTest::addColumn<qint64>("port");
    QTest::newRow("max") << std::numeric_limits<qint64>::max();
    QTest::newRow("min") << std::numeric_limits<qint64>::min();
    QTest::newRow("2^53+1") << qint64(9007199254740993);
    QTest::newRow("zero") << qint64(0);
}

void TestHostEntry::portRoundTripsExactly() {
    QFETCH(qint64, port);
    HostEntry e = entry("h", {}, port);
    const QByteArray bytes = QJsonDocument(e.toJson()).toJson();
    const QByteArray member = "\"port\": " + QByteArray::number(port);
    QVERIFY2(bytes.contains(member), bytes.constData());
    QCOMPARE(HostEntry::fromJson(QJsonDocument::fromJson(bytes).object()).port, port);
}

KELVO_TEST_MAIN(TestHostEntry)
#include "tst_hostentry.moc"
