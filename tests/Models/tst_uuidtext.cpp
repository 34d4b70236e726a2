/*
 * Checks that uuidText writes a UUID as upper-case hex in the 8-4-4-4-12 hyphen layout without
 * braces. It also checks that parseUuidText accepts only that layout, in any letter case.
 */
#include "KelvoTest.h"

#include "Models/UuidText.h"

class UuidTextTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void writesUpperCaseWithoutBraces() {
        const QUuid id = QUuid::createUuid();
        QCOMPARE(uuidText(id), id.toString(QUuid::WithoutBraces).toUpper());
        // The null UUID writes as all zeros.
        QCOMPARE(uuidText(QUuid()), QStringLiteral("00000000-0000-0000-0000-000000000000"));
        QCOMPARE(uuidText(QUuid(QStringLiteral("3f2504e0-4f89-11d3-9a0c-0305e82c3301"))),
                 QStringLiteral("3F2504E0-4F89-11D3-9A0C-0305E82C3301"));
    }

    void parses_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("upper") << "3F2504E0-4F89-11D3-9A0C-0305E82C3301" << true;
        QTest::newRow("lower") << "3f2504e0-4f89-11d3-9a0c-0305e82c3301" << true;
        // Braces, missing or moved hyphens and non-hex characters are all rejected.
        QTest::newRow("braces") << "{3F2504E0-4F89-11D3-9A0C-0305E82C3301}" << false;
        QTest::newRow("no hyphens") << "3F2504E04F8911D39A0C0305E82C3301" << false;
        QTest::newRow("hyphen moved") << "3F2504E04-F89-11D3-9A0C-0305E82C3301" << false;
        QTest::newRow("not hex") << "3G2504E0-4F89-11D3-9A0C-0305E82C3301" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("mixed case") << "3f2504E0-4F89-11d3-9A0c-0305e82C3301" << true;
        QTest::newRow("every digit at its highest")
            << "FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF" << true;
        QTest::newRow("hyphen where a digit belongs")
            << "3F2504E0-4F89-11D3-9A0C-0305E82C33-1" << false;
        QTest::newRow("digit where a hyphen belongs")
            << "3F2504E0-4F89-11D309A0C-0305E82C3301" << false;
        // Only ASCII hex digits count, so a full-width digit is rejected.
        QTest::newRow("full-width digit") << "3F2504E0-4F89-11D3-9A0C-0305E82C330\uff11" << false;
    }
    void parses() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        const std::optional<QUuid> id = parseUuidText(text);
        QCOMPARE(id.has_value(), valid);
        // Each valid text round-trips to its upper-case form, so parsing keeps every digit.
        if (valid)
            QCOMPARE(uuidText(*id), text.toUpper());
    }
};

KELVO_TEST_MAIN(UuidTextTest)
#include "tst_uuidtext.moc"
