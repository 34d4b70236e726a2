/*
 * Table-driven checks of two helpers: quickConnectTarget, which turns quick-connect text into ssh
 * arguments and a tab title, and FontSize::stepped, which moves a stored font size by one step.
 * Every target begins with a keep-alive option, followed by the typed words split shell-style;
 * when there is a single word, a trailing colon and number on it become a -p option. The title is
 * the last word as typed, or the whole text when there is no word.
 */
#include "KelvoTest.h"

#include "main/FontSize.h"
#include "main/QuickConnect.h"

class QuickConnectTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void arguments_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<QString>("title");
        // The port is split off at the last colon, and the title keeps the word with its port.
        QTest::newRow("user host port")
            << "user@host:2222" << QStringList{"-p", "2222", "user@host"} << "user@host:2222";
        // The port is written back as the parsed number, dropping a leading zero or plus sign; -1
        // and 70000 pass through as they are.
        QTest::newRow("leading zero")
            << "host:022" << QStringList{"-p", "22", "host"} << "host:022";
        QTest::newRow("plus sign") << "host:+22" << QStringList{"-p", "22", "host"} << "host:+22";
        QTest::newRow("negative") << "host:-1" << QStringList{"-p", "-1", "host"} << "host:-1";
        QTest::newRow("above 65535")
            << "host:70000" << QStringList{"-p", "70000", "host"} << "host:70000";
        QTest::newRow("empty port") << "host:" << QStringList{"host:"} << "host:";
        QTest::newRow("letters") << "host:abc" << QStringList{"host:abc"} << "host:abc";
        // A port too large for a signed 64-bit integer leaves the word whole, while
        // 9223372036854775807, the largest that fits, is still split.
        QTest::newRow("too large")
            << "host:9223372036854775808" << QStringList{"host:9223372036854775808"}
            << "host:9223372036854775808";
        QTest::newRow("largest") << "h:9223372036854775807"
                                 << QStringList{"-p", "9223372036854775807", "h"}
                                 << "h:9223372036854775807";
        // A bracketed word stays whole, but a bare IPv6 address is split at its last colon, into
        // host fe80: and port 1.
        QTest::newRow("bracket") << "[::1]:22" << QStringList{"[::1]:22"} << "[::1]:22";
        QTest::newRow("ipv6 bare") << "fe80::1" << QStringList{"-p", "1", "fe80:"} << "fe80::1";
        QTest::newRow("port only") << ":22" << QStringList{"-p", "22", ""} << ":22";
        // With more than one word nothing is split, and the title is the last word, even an option
        // such as -v.
        QTest::newRow("ssh first")
            << "ssh user@host" << QStringList{"ssh", "user@host"} << "user@host";
        QTest::newRow("option last") << "user@host -v" << QStringList{"user@host", "-v"} << "-v";
        QTest::newRow("two words with port") << "a b:22" << QStringList{"a", "b:22"} << "b:22";
        // Quotes keep a blank inside one word, and an empty quoted pair joined to x adds nothing
        // to it.
        QTest::newRow("quoted blank") << "'a b'" << QStringList{"a b"} << "a b";
        QTest::newRow("no word") << "\"\"x" << QStringList{"x"} << "x";
        QTest::newRow("only quotes") << "  " << QStringList{} << "  ";
        QTest::newRow("shell text stays one word")
            << "'h; rm -rf ~'" << QStringList{"h; rm -rf ~"} << "h; rm -rf ~";
    }
    void arguments() {
        QFETCH(QString, typed);
        QFETCH(QStringList, extra);
        QFETCH(QString, title);
        const QuickConnectTarget target = quickConnectTarget(typed);
        QCOMPARE(target.args, QStringList({"-o", "ServerAliveInterval=30"}) + extra);
        QCOMPARE(target.title, title);
    }

    void fontSteps_data() {
        QTest::addColumn<double>("stored");
        QTest::addColumn<double>("step");
        QTest::addColumn<double>("expected");
        // Sizes stay between 9 and 32: a step past either end stays at that end, and a stored size
        // outside the range comes back as the nearer end, whatever the step's sign.
        QTest::newRow("bigger at 32") << 32.0 << 1.0 << 32.0;
        QTest::newRow("smaller at 9") << 9.0 << -1.0 << 9.0;
        QTest::newRow("bigger from 40") << 40.0 << 1.0 << 32.0;
        QTest::newRow("smaller from 40") << 40.0 << -1.0 << 32.0;
        QTest::newRow("bigger from 5") << 5.0 << 1.0 << 9.0;
        QTest::newRow("smaller from 5") << 5.0 << -1.0 << 9.0;
        // Inside the range the step is added as it is, with no rounding: 12.5 plus 1 gives 13.5.
        QTest::newRow("bigger from 12.5") << 12.5 << 1.0 << 13.5;
        QTest::newRow("smaller from 13") << 13.0 << -1.0 << 12.0;
    }
    void fontSteps() {
        QFETCH(double, stored);
        QFETCH(double, step);
        QFETCH(double, expected);
        QCOMPARE(FontSize::stepped(stored, step), expected);
    }
};

KELVO_TEST_MAIN(QuickConnectTest)
#include "tst_quickconnect.moc"
