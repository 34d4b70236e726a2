/*
 * Checks that parsePortText accepts only an optional sign followed by ASCII digits whose value
 * fits in qint64, and gives an empty optional for anything else. It does no port range check.
 * parse_data lists the rows and parse compares each one.
 */
#include "KelvoTest.h"

#include "Models/PortText.h"

using OptionalPort = std::optional<qint64>;
// Registering the optional type lets QTest keep it in a data column and QFETCH read it back.
Q_DECLARE_METATYPE(OptionalPort)

class TestPortText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parse_data();
    void parse();
};

void TestPortText::parse_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<OptionalPort>("port");
    QTest::newRow("plain") << "2222" << OptionalPort(2222);
    QTest::newRow("plus") << "+22" << OptionalPort(22);
    QTest::newRow("minus") << "-1" << OptionalPort(-1);
    QTest::newRow("minus zero") << "-0" << OptionalPort(0);
    // Leading zeros do not count toward overflow, so these 27 digits still parse to 22.
    QTest::newRow("leading zeros") << "000000000000000000000000022" << OptionalPort(22);
    QTest::newRow("no range check") << "70000" << OptionalPort(70000);
    QTest::newRow("largest") << "9223372036854775807"
                             << OptionalPort(std::numeric_limits<qint64>::max());
    QTest::newRow("smallest") << "-9223372036854775808"
                              << OptionalPort(std::numeric_limits<qint64>::min());
    // This is 2^63, one past qint64's maximum, so it is rejected rather than wrapping; the next
    // row does the same below the minimum.
    QTest::newRow("one past largest") << "9223372036854775808" << OptionalPort();
    QTest::newRow("one past smallest") << "-9223372036854775809" << OptionalPort();
    QTest::newRow("huge") << "99999999999999999999999" << OptionalPort();
    QTest::newRow("empty") << "" << OptionalPort();
    QTest::newRow("sign only") << "-" << OptionalPort();
    QTest::newRow("two signs") << "+-1" << OptionalPort();
    // Whitespace is not trimmed on either side.
    QTest::newRow("leading blank") << " 22" << OptionalPort();
    QTest::newRow("trailing blank") << "22 " << OptionalPort();
    QTest::newRow("letters") << "22a" << OptionalPort();
    QTest::newRow("fraction") << "22.0" << OptionalPort();
    // Only ASCII 0 to 9 count as digits, so other Unicode decimal digits are rejected.
    QTest::newRow("fullwidth digits") << "２２" << OptionalPort();
    QTest::newRow("arabic-indic digits") << "٢٢" << OptionalPort();
}

void TestPortText::parse() {
    QFETCH(QString, text);
    QFETCH(OptionalPort, port);
    // An empty expected optional means the text must be rejected.
    QCOMPARE(parsePortText(text), port);
}

KELVO_TEST_MAIN(TestPortText)
#include "tst_porttext.moc"
