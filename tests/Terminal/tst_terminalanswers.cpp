// What the terminal answers to programs' queries: reports, modes, settings, version, window
// size and colours. Each row feeds bytes to a fresh emulator and compares every answer it gave,
// in order; the expected answers are xterm's where xterm gives one.
#include "KelvoTest.h"

#include "Terminal/TerminalEmulator.h"

#include <QSignalSpy>

class TerminalAnswersTest : public QObject {
    Q_OBJECT

    static QByteArray answers(TerminalEmulator& emulator, const QByteArray& input) {
        QByteArray replies;
        const QMetaObject::Connection connection =
            QObject::connect(&emulator, &TerminalEmulator::answer,
                             [&](const QByteArray& bytes) { replies += bytes; });
        emulator.feed(input);
        QObject::disconnect(connection);
        return replies;
    }

private Q_SLOTS:
    void answers_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("expected");
        const auto row = [](const char* name, const QByteArray& input, const QByteArray& expected) {
            QTest::newRow(name) << input << expected;
        };

        row("identify (DECID)", "\x1bZ", "\x1b[?65;4;1;2;6;21;22;17;28c");
        row("status", "\x1b[5n", "\x1b[0n");
        row("cursor position", "\x1b[3;7H\x1b[6n", "\x1b[3;7R");
        // In origin mode rows count from the top margin: row 2 of a region starting at row 3 is
        // reported as 2.
        row("cursor position in origin mode", "\x1b[3;5r\x1b[?6h\x1b[2;3H\x1b[6n", "\x1b[2;3R");
        // The ?6n form adds the page number, 1 here.
        row("cursor position with page", "\x1b[3;5r\x1b[?6h\x1b[2;3H\x1b[?6n", "\x1b[?2;3;1R");
        row("cursor position with margins in origin mode",
            "\x1b[?69h\x1b[5;20s\x1b[?6h\x1b[1;2H\x1b[6n", "\x1b[1;2R");
        // 80 letters on an 80-column line leave the cursor pending in column 80, not on the next
        // line.
        row("cursor waiting in the last column", QByteArray(80, 'a') + "\x1b[6n", "\x1b[1;80R");
        row("printer", "\x1b[?15n", "\x1b[?13n");
        row("keyboard", "\x1b[?26n", "\x1b[?27;1;0;0n");
        row("unknown status", "\x1b[99n\x1b[?99n", "");
        row("DEC status", "\x1b[?5n", "\x1b[?0n");
        row("user-defined keys", "\x1b[?25n", "\x1b[?20n");
        // Each locator query gets the no-locator answer, once per query.
        row("no locator", "\x1b[?55n\x1b[?53n", "\x1b[?50n\x1b[?50n");
        row("locator type", "\x1b[?56n", "\x1b[?57;0n");
        row("macro space", "\x1b[?62n", "\x1b[0000*{");
        // The program's number 5 is echoed in the checksum reply; without one it is 0.
        row("memory checksum with the program's number", "\x1b[?63;5n\x1b[?63n",
            "\x1bP5!~0000\x1b\\\x1bP0!~0000\x1b\\");
        row("data integrity", "\x1b[?75n", "\x1b[?70n");
        row("multiple sessions", "\x1b[?85n", "\x1b[?83n");

        // Mode reports answer 1 for set, 2 for reset, 0 for unknown, 3 for permanently set and 4
        // for permanently reset.
        row("DEC mode reset", "\x1b[?69$p", "\x1b[?69;2$y");
        row("DEC mode set", "\x1b[?69h\x1b[?69$p", "\x1b[?69;1$y");
        row("autowrap", "\x1b[?7$p\x1b[?7l\x1b[?7$p", "\x1b[?7;1$y\x1b[?7;2$y");
        // Setting 1049 also reports 47 as set.
        row("alternate screen", "\x1b[?1049h\x1b[?1049$p\x1b[?47$p", "\x1b[?1049;1$y\x1b[?47;1$y");
        row("cursor save mode", "\x1b[?1048$p", "\x1b[?1048;1$y");
        // 1002 and 1006 are set; 1000 reads as reset since setting 1002 replaces it.
        row("mouse modes", "\x1b[?1002h\x1b[?1006h\x1b[?1000$p\x1b[?1002$p\x1b[?1006$p",
            "\x1b[?1000;2$y\x1b[?1002;1$y\x1b[?1006;1$y");
        row("bracketed paste", "\x1b[?2004h\x1b[?2004$p", "\x1b[?2004;1$y");
        row("synchronized output", "\x1b[?2026$p\x1b[?2026h\x1b[?2026$p",
            "\x1b[?2026;2$y\x1b[?2026;1$y");
        row("unknown DEC mode", "\x1b[?9999$p", "\x1b[?9999;0$y");
        row("insert mode", "\x1b[4$p\x1b[4h\x1b[4$p", "\x1b[4;2$y\x1b[4;1$y");
        row("keyboard action and send/receive", "\x1b[2$p\x1b[12$p", "\x1b[2;2$y\x1b[12;1$y");
        row("unknown ANSI mode", "\x1b[99$p", "\x1b[99;0$y");
        row("fixed ANSI modes",
            "\x1b[1$p\x1b[3$p\x1b[5$p\x1b[7$p\x1b[10$p\x1b[11$p\x1b[13$p\x1b[19$p",
            "\x1b[1;4$y\x1b[3;2$y\x1b[5;4$y\x1b[7;4$y\x1b[10;4$y\x1b[11;4$y\x1b[13;4$y"
            "\x1b[19;4$y");
        row("always ANSI, never VT52", "\x1b[?2$p", "\x1b[?2;3$y");
        row("what Kelvo never does is permanently reset",
            "\x1b[?3$p\x1b[?4$p\x1b[?8$p\x1b[?18$p\x1b[?19$p\x1b[?40$p\x1b[?44$p\x1b[?46$p"
            "\x1b[?67$p\x1b[?1001$p\x1b[?1016$p\x1b[?1034$p",
            "\x1b[?3;4$y\x1b[?4;4$y\x1b[?8;4$y\x1b[?18;4$y\x1b[?19;4$y\x1b[?40;4$y"
            "\x1b[?44;4$y\x1b[?46;4$y\x1b[?67;4$y\x1b[?1001;4$y\x1b[?1016;4$y"
            "\x1b[?1034;4$y");
        row("reverse wraparound", "\x1b[?45$p\x1b[?45h\x1b[?45$p", "\x1b[?45;2$y\x1b[?45;1$y");
        row("extended reverse wraparound", "\x1b[?1045$p\x1b[?1045h\x1b[?1045$p",
            "\x1b[?1045;2$y\x1b[?1045;1$y");
        // Soft reset turns reverse wraparound off.
        row("soft reset ends reverse wraparound", "\x1b[?45h\x1b[!p\x1b[?45$p", "\x1b[?45;2$y");
        row("modes saved and restored", "\x1b[?45h\x1b[?45s\x1b[?45l\x1b[?45$p\x1b[?45r\x1b[?45$p",
            "\x1b[?45;2$y\x1b[?45;1$y");
        // ?1;7;45s saves three modes, but ?1;45r restores only 1 and 45, so 7 keeps the reset it
        // was given afterwards.
        row("several modes restored, each as saved",
            "\x1b[?1;7;45s\x1b[?1h\x1b[?7l\x1b[?45h\x1b[?1;45r\x1b[?1$p\x1b[?7$p\x1b[?45$p",
            "\x1b[?1;2$y\x1b[?7;2$y\x1b[?45;2$y");
        row("a later save replaces the earlier one",
            "\x1b[?7s\x1b[?7l\x1b[?7s\x1b[?7h\x1b[?7r\x1b[?7$p", "\x1b[?7;2$y");
        row("a mode never saved is not restored", "\x1b[?7l\x1b[?7r\x1b[?7$p", "\x1b[?7;2$y");
        // Restoring the saved reset of 1049 leaves the alternate screen just entered.
        row("restoring the alternate screen leaves it",
            "\x1b[?1049s\x1b[?1049h\x1b[?1049r\x1b[?1049$p", "\x1b[?1049;2$y");

        // Setting requests answer 1$r with the value, or 0$r when the setting is unknown; the SGR
        // value starts with 0.
        row("SGR setting", "\x1b[1;31m\x1bP$qm\x1b\\", "\x1bP1$r0;1;31m\x1b\\");
        // Bright red 91 is replaced by the later 38;5;100, and extended colours come back in colon
        // form with an empty colour-space field for direct colour.
        row("SGR bright and extended colours", "\x1b[4;91;38;5;100;48;2;1;2;3m\x1bP$qm\x1b\\",
            "\x1bP1$r0;4;38:5:100;48:2::1:2:3m\x1b\\");
        // Attributes come back in a fixed order, not the order they were set.
        row("SGR attributes in xterm's order", "\x1b[2;21;9m\x1bP$qm\x1b\\",
            "\x1bP1$r0;2;9;21m\x1b\\");
        row("SGR default", "\x1bP$qm\x1b\\", "\x1bP1$r0m\x1b\\");
        row("scroll margins", "\x1b[3;9r\x1bP$qr\x1b\\", "\x1bP1$r3;9r\x1b\\");
        row("left and right margins", "\x1b[?69h\x1b[5;20s\x1bP$qs\x1b\\", "\x1bP1$r5;20s\x1b\\");
        row("cursor style", "\x1b[4 q\x1bP$q q\x1b\\", "\x1bP1$r4 q\x1b\\");
        row("default cursor style", "\x1bP$q q\x1b\\", "\x1bP1$r1 q\x1b\\");
        row("protection", "\x1b[1\"q\x1bP$q\"q\x1b\\", "\x1bP1$r1\"q\x1b\\");
        row("conformance level", "\x1bP$q\"p\x1b\\", "\x1bP1$r65;1\"p\x1b\\");
        row("lines per page", "\x1bP$qt\x1b\\", "\x1bP1$r24t\x1b\\");
        row("lines per screen", "\x1bP$q*|\x1b\\", "\x1bP1$r24*|\x1b\\");
        row("unknown setting", "\x1bP$qzz\x1b\\", "\x1bP0$r\x1b\\");

        // The version request answers with the name and KELVO_VERSION; a parameter other than 0
        // gets no answer.
        row("version", "\x1b[>q", "\x1bP>|Kelvo(" KELVO_VERSION ")\x1b\\");
        row("version with 0", "\x1b[>0q", "\x1bP>|Kelvo(" KELVO_VERSION ")\x1b\\");
        row("version with another parameter", "\x1b[>1q", "");

        // Text-area size is rows then columns.
        row("text area in characters", "\x1b[18t", "\x1b[8;24;80t");
        // The title was set, yet neither title request is answered.
        row("titles are never reported", "\x1b]2;secret\a\x1b[21t\x1b[20t", "");
        row("other window reports", "\x1b[11t\x1b[13t\x1b[19t", "");

        // Palette and dynamic colours answer with 16-bit components, each 8-bit value written
        // twice, as cd becomes cdcd, and end with the same terminator as the request.
        row("palette colour, BEL", "\x1b]4;1;?\a", "\x1b]4;1;rgb:cdcd/0000/0000\a");
        row("palette colour, ST", "\x1b]4;1;?\x1b\\", "\x1b]4;1;rgb:cdcd/0000/0000\x1b\\");
        row("palette colours in one request", "\x1b]4;1;?;232;?\a",
            "\x1b]4;1;rgb:cdcd/0000/0000\a\x1b]4;232;rgb:0808/0808/0808\a");
        // Set components are stretched the same way: 12/34/56 reads back as 1212/3434/5656.
        row("palette colour set", "\x1b]4;1;rgb:12/34/56\a\x1b]4;1;?\a",
            "\x1b]4;1;rgb:1212/3434/5656\a");
        row("palette colour set with #", "\x1b]4;200;#102030\a\x1b]4;200;?\a",
            "\x1b]4;200;rgb:1010/2020/3030\a");
        // OSC 104 with an index resets one colour; without one it resets the whole palette.
        row("palette colour reset", "\x1b]4;1;rgb:1/2/3\a\x1b]104;1\a\x1b]4;1;?\a",
            "\x1b]4;1;rgb:cdcd/0000/0000\a");
        row("palette reset whole", "\x1b]4;1;rgb:1/2/3\a\x1b]104\a\x1b]4;1;?\a",
            "\x1b]4;1;rgb:cdcd/0000/0000\a");
        // Index 300 is out of range, so nothing is answered.
        row("palette colour beyond 255", "\x1b]4;300;?\a", "");
        // An unparsable colour leaves the entry unchanged.
        row("palette colour not understood", "\x1b]4;1;not a colour\a\x1b]4;1;?\a",
            "\x1b]4;1;rgb:cdcd/0000/0000\a");
        row("foreground", "\x1b]10;?\x1b\\", "\x1b]10;rgb:e5e5/e5e5/e5e5\x1b\\");
        // A second ? in OSC 11 queries the next dynamic colour, 12, the cursor.
        row("background then cursor", "\x1b]11;?;?\a",
            "\x1b]11;rgb:0000/0000/0000\a\x1b]12;rgb:e5e5/e5e5/e5e5\a");
        row("background set", "\x1b]11;rgb:ffff/8080/0000\a\x1b]11;?\a",
            "\x1b]11;rgb:ffff/8080/0000\a");
        // #fff is set, then OSC 111 restores the default background.
        row("background reset", "\x1b]11;#fff\a\x1b]111\a\x1b]11;?\a",
            "\x1b]11;rgb:0000/0000/0000\a");
        row("cursor set and reset", "\x1b]12;#123456\a\x1b]12;?\a\x1b]112\a\x1b]12;?\a",
            "\x1b]12;rgb:1212/3434/5656\a\x1b]12;rgb:e5e5/e5e5/e5e5\a");

        // After ESC space G, answers use 8-bit C1 controls: CSI, OSC, ST and DCS each become a
        // single byte.
        row("8-bit controls", "\x1b G\x1b[6n\x1b]10;?\x1b\\\x1bP$qm\x1b\\\x1b[>q",
            "\x9b"
            "1;1R\x9d"
            "10;rgb:e5e5/e5e5/e5e5\x9c\x90"
            "1$r0m\x9c\x90>|Kelvo(" KELVO_VERSION ")\x9c");
        // A BEL terminator stays BEL; only ST turns into its 8-bit form.
        row("8-bit controls, BEL kept", "\x1b G\x1b]10;?\a",
            "\x9d"
            "10;rgb:e5e5/e5e5/e5e5\a");
    }

    void answers() {
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, expected);
        TerminalEmulator emulator(24, 80);
        QCOMPARE(answers(emulator, input), expected);
    }

    void windowSizeInPixels() {
        TerminalEmulator emulator(24, 80);
        // Unknown until a view tells the cell's size.
        QCOMPARE(answers(emulator, "\x1b[14t\x1b[16t"), QByteArray());
        // Cells 9 wide and 17 high: 24 rows by 80 columns give 408 by 720 pixels, height first,
        // and 16t reports the cell as 17;9.
        emulator.setCellPixelSize(9, 17);
        QCOMPARE(answers(emulator, "\x1b[14t\x1b[16t"), QByteArray("\x1b[4;408;720t\x1b[6;17;9t"));
        // After resizing to 10 rows by 40 columns the area is 170 by 360.
        emulator.resize(10, 40);
        QCOMPARE(answers(emulator, "\x1b[14t\x1b[18t"), QByteArray("\x1b[4;170;360t\x1b[8;10;40t"));
    }

    void answersAreNotUserInput() {
        // Answers and typed input leave by separate ways, so the view can queue answers.
        TerminalEmulator emulator;
        QSignalSpy output(&emulator, &TerminalEmulator::output);
        QSignalSpy answer(&emulator, &TerminalEmulator::answer);
        // Both requests are answered through answer, and nothing goes out through output.
        emulator.feed("\x1b[c\x1b[5n");
        QCOMPARE(output.count(), 0);
        QCOMPARE(answer.count(), 2);
    }
};

KELVO_TEST_MAIN(TerminalAnswersTest)
#include "tst_terminalanswers.moc"
