#include "KelvoTest.h"

#include "Models/HostsFile.h"

#include <QJsonArray>
#include <QJsonDocument>

class TestHostsFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void encodeMatchesQtWriter_data();
    void encodeMatchesQtWriter();
    void loneSurrogateStillLoads();
    void emptyList();
};

void TestHostsFile::encodeMatchesQtWriter_data() {
    QTest::addColumn<QString>("text");
    QString controls;
    for (char16_t c = 0; c < 0x20; ++c)
        controls += QChar(c);
    QTest::newRow("control characters") << controls;
    QTest::newRow("quotes and backslashes") << "\"a\\b\" '\\\\'";
    QTest::newRow("delete and latin-1") << "\x7f\u00e9\u0085";
    QTest::newRow("chinese and emoji") << "生产 🚀 \u2028\u2029";
    QTest::newRow("slash") << "a/b</script>";
    QTest::newRow("empty") << "";
}

void TestHostsFile::encodeMatchesQtWriter() {
    QFETCH(QString, text);
    HostEntry entry;
    entry.name = text;
    entry.note = text;
    entry.port = -9;
    HostEntry other;
    other.extraArgs = text;
    const QList<HostEntry> hosts{entry, other};

    const QByteArray ours = HostsFile::encode(hosts);
    const QByteArray qts =
        QJsonDocument(QJsonArray{entry.toJson(), other.toJson()}).toJson(QJsonDocument::Indented);
    QCOMPARE(ours, qts);
    QCOMPARE(HostsFile::decode(ours), std::optional(hosts));
}

void TestHostsFile::loneSurrogateStillLoads() {
    HostEntry entry;
    entry.name = QString(QChar(0xd800)) + "x";
    const std::optional<QList<HostEntry>> loaded = HostsFile::decode(HostsFile::encode({entry}));
    QVERIFY(loaded);
    QCOMPARE(loaded->size(), 1);
    QCOMPARE(loaded->front().id, entry.id);
    QVERIFY(loaded->front().name.endsWith("x"));
}

void TestHostsFile::emptyList() {
    QCOMPARE(HostsFile::encode({}), QJsonDocument(QJsonArray()).toJson(QJsonDocument::Indented));
    QCOMPARE(HostsFile::decode("[]"), std::optional(QList<HostEntry>{}));
    QCOMPARE(HostsFile::decode(" [ ] "), std::optional(QList<HostEntry>{}));
}

KELVO_TEST_MAIN(TestHostsFile)
#include "tst_hostsfile.moc"
