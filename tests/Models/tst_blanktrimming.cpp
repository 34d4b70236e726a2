/*
 * Checks trimBlanks against a table of inputs: horizontal blanks at either end are cut, including
 * tabs, no-break, em and ideographic spaces, while line breaks, inner blanks and the zero width
 * space are kept.
 */
#include "KelvoTest.h"

#include "Models/BlankTrimming.h"

class BlankTrimmingTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void trimBlanks_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("tabs and ideographic space") << "\t\u3000a b\u2003 "
                                                    << "a b";
        QTest::newRow("no-break space") << "\u00a0host\u00a0"
                                        << "host";
        // Line feeds at either end do not count as blanks, so nothing is cut.
        QTest::newRow("line breaks stay") << "\na\n"
                                          << "\na\n";
        // A string of nothing but blanks trims to the empty string.
        QTest::newRow("only blanks") << " \t\u3000"
                                     << "";
        QTest::newRow("zero width space is not blank") << "\u200bx"
                                                       << "\u200bx";
        QTest::newRow("inner blanks stay") << "a \t b"
                                           << "a \t b";
    }
    void trimBlanks() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(::trimBlanks(text), expected);
    }
};

KELVO_TEST_MAIN(BlankTrimmingTest)
#include "tst_blanktrimming.moc"
