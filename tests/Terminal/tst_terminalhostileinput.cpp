// Output any program or remote host can print, and that once crashed, hung or corrupted
// terminals: the emulator must take each without crash, hang or unbounded growth, and leave
// a screen that still works. Run under the sanitizers too. Cases found by fuzzing are rows here.
#include "EmulatorScreen.h"
#include "KelvoTest.h"

#include "Terminal/TerminalEmulator.h"
#include "Terminal/TerminalLinks.h"

#include <QList>
#include <QMap>

namespace {

// One step of a script: bytes from the program, or (with `rows` set) a new window size.
struct Step {
    // Program output for this step, fed only when `rows` is not above zero.
    QByteArray bytes;
    // A value above zero marks the step as a resize. `run` tests only this field, so a step with
    // rows 0 is always fed as bytes, even if `columns` is set.
    int rows = 0;
    int columns = 0;
};
using Script = QList<Step>;
using Rows = QMap<int, QString>;

// Leaves rows and columns at 0, so `run` feeds the bytes.
Step feed(const QByteArray& bytes) {
    return {bytes};
}

// Empty bytes; `run` takes it as a resize only when `rows` is above zero.
Step resize(int rows, int columns) {
    return {QByteArray(), rows, columns};
}

} // namespace

// `QTest::addColumn` and `QFETCH` need `Script` registered as a metatype before a data column can
// hold it.
Q_DECLARE_METATYPE(Script)

using kelvo::test::screenRow;

// Each `_data` slot adds named rows, and the slot of the same name without `_data` runs once per
// row. The private helpers below are shared by the checks.
class TerminalHostileInputTest : public QObject {
    Q_OBJECT

    // Every row as wide as the screen, wide characters whole, the cursor on the screen, and the
    // emulator still answers and prints.
    static void checkUsable(TerminalEmulator& emulator) {
        // Read once, so every row is held to the width the emulator reports now, after any resize.
        const int columns = emulator.columns();
        for (int i = 0; i < emulator.lineCount(); ++i) {
            // Goes over every line up to `lineCount`, not just the visible rows, so a
            // wide-character pair left broken in kept history fails too.
            const std::vector<TerminalCell>& cells = emulator.line(i).cells;
            QCOMPARE(int(cells.size()), columns);
            // One column cannot hold a wide character: its halves stand on two rows there.
            for (int column = 0; column < columns && columns > 1; ++column) {
                // A `Wide` cell must have a `WideTail` right after it, and a `WideTail` must have
                // a `Wide` right before it. A head in the last column or a tail in the first
                // column therefore fails.
                const quint16 attrs = cells[size_t(column)].attrs;
                if (attrs & CellAttribute::Wide)
                    QVERIFY(column + 1 < columns &&
                            (cells[size_t(column + 1)].attrs & CellAttribute::WideTail));
                if (attrs & CellAttribute::WideTail)
                    QVERIFY(column > 0 && (cells[size_t(column - 1)].attrs & CellAttribute::Wide));
            }
        }
        QVERIFY(emulator.cursorRow() >= 0 && emulator.cursorRow() < emulator.rows());
        QVERIFY(emulator.cursorColumn() >= 0 && emulator.cursorColumn() < columns);
        // The lambda holds `answers` by reference. It is disconnected before this function
        // returns, so a later feed by the caller cannot write into a dead local.
        QByteArray answers;
        const QMetaObject::Connection connection =
            connect(&emulator, &TerminalEmulator::answer,
                    [&](const QByteArray& bytes) { answers += bytes; });
        // CAN (0x18) first cancels any sequence the input left open, so `ESC [ c` is read as a
        // fresh request. `endsWith` allows for any answer the cancelled bytes still gave.
        emulator.feed("\x18\x1b[c");
        disconnect(connection);
        // Percent-encoding makes control bytes in a wrong answer readable in the failure message.
        QVERIFY2(answers.endsWith("?65;4;1;2;6;21;22;17;28c"), answers.toPercentEncoding());
        // Resets the attributes, the scroll region, left/right margin mode, origin mode and
        // autowrap, then homes and clears. Whatever state the input left, "alive" then starts at
        // row 0, column 0.
        emulator.feed("\x1b[0m\x1b[r\x1b[?69l\x1b[?6l\x1b[?7h\x1b[H\x1b[2Jalive");
        QCOMPARE(screenRow(emulator, 0), QStringLiteral("alive"));
    }

    // Applies the script step by step, either feeding each step's bytes in one call or one byte
    // per call.
    static void run(TerminalEmulator& emulator, const Script& script, bool byteByByte) {
        for (const Step& step : script) {
            if (step.rows > 0) {
                emulator.resize(step.rows, step.columns);
            } else if (byteByByte) {
                // One byte per call forces the parser to carry every half-read sequence and UTF-8
                // character across calls.
                for (const char byte : step.bytes)
                    emulator.feed(QByteArrayView(&byte, 1));
            } else {
                emulator.feed(step.bytes);
            }
            // The damage is taken after every step, so each resize or feed starts with the
            // previous damage already taken.
            emulator.takeDamage();
        }
    }

    // Replaces every `N` with 99999999; for example `"\x1b[N;NH"` becomes
    // `"\x1b[99999999;99999999H"`. The literal is copied into a new `QByteArray` before `replace`
    // changes it.
    static QByteArray huge(const char* sequence) {
        return QByteArray(sequence).replace("N", "99999999");
    }

private Q_SLOTS:
    void survives_data() {
        QTest::addColumn<QByteArray>("input");
        // A null string skips the first-row comparison; an empty string would require an empty
        // row.
        QTest::addColumn<QString>("firstRow"); // null: not checked

        // Null, so rows given `any` (or a plain `QString()`) check only that the screen stays
        // usable.
        const QString any;
        QTest::newRow("SGR with colon colours and 24 parameters")
            << QByteArray("\x1b[0;1;3;4:3;9;38:2::255:128:0;48:2::0:0:0;58:2::255:0:0mstyled"
                          "\x1b[0m")
            << QStringLiteral("styled");
        // `"1;"` repeated 40 times gives forty parameters, with the last one empty before `m`; the
        // text after them must still print.
        QTest::newRow("CSI with 40 parameters")
            << (QByteArray("\x1b[") + QByteArray("1;").repeated(40) + "mx") << QStringLiteral("x");
        QTest::newRow("CSI with 200 sub-parameters")
            << (QByteArray("\x1b[38") + QByteArray(":2").repeated(200) + "mx")
            << QStringLiteral("x");
        // REP with no character before it to repeat must do nothing, so "ok" starts in column 0.
        QTest::newRow("REP first") << QByteArray("\x1b[bok") << QStringLiteral("ok");
        // The mark on the second line has no base character, so REP has nothing visible to copy,
        // and the first row keeps just "x".
        QTest::newRow("REP after a lone combining mark")
            << QByteArray("x\r\n\xcc\x81\x1b[b") << QStringLiteral("x");
        // `\xc3\xa2` decodes to "â", while `\xc2\x80` and `\xc2\x99` decode to C1 code points. The
        // expected row shows that they leave nothing on the screen and do not swallow the text
        // after them.
        QTest::newRow("UTF-8 encoded C1 controls (mojibake)")
            << QByteArray("don\xc3\xa2\xc2\x80\xc2\x99t stop") << QStringLiteral("donât stop");
        // C3 starts a two-byte character, but 01 is no continuation byte, so C3 gives U+FFFD. The
        // 01 is a control and prints nothing. FF is never valid and gives a second U+FFFD. The 3B
        // prints as ";".
        QTest::newRow("invalid UTF-8 C3 01 FF 3B")
            << QByteArray("\xc3\x01\xff\x3b") << QStringLiteral("\ufffd\ufffd;");
        QTest::newRow("REP with a huge count") << (QByteArray("x") + huge("\x1b[Nb")) << any;
        QTest::newRow("REP of a wide character with a huge count")
            << (QByteArray("中") + huge("\x1b[Nb")) << any;
        // Each of these CSI commands with a count of 99999999 must clamp to the screen instead of
        // looping or allocating per unit.
        QTest::newRow("huge counts") << huge("x\x1b[NL\x1b[NM\x1b[N@\x1b[NP\x1b[NS\x1b[NT\x1b[NX"
                                             "\x1b[NI\x1b[NZ\x1b[NA\x1b[NB\x1b[NC\x1b[ND\x1b[NE"
                                             "\x1b[NF\x1b[NG\x1b[Nd\x1b[Ne\x1b[Na\x1b[N`")
                                     << any;
        QTest::newRow("huge positions") << huge("\x1b[N;NHx\x1b[N;Nfy\x1b[N;Nrz") << any;
        QTest::newRow("huge margins") << huge("\x1b[?69h\x1b[N;Ns\x1b[1;Ns\x1b[N;1sx") << any;
        QTest::newRow("huge column edits") << huge("\x1b[N '}\x1b[N '~\x1b[N @\x1b[N A") << any;
        QTest::newRow("DECCRA with huge rectangles")
            << huge("abc\x1b[1;1;N;N;1;2;2;1$v\x1b[N;N;N;N;1;1;1;1$v\x1b[1;1;N;N;1;N;N;1$v") << any;
        QTest::newRow("DECFRA, DECERA, DECSERA with huge rectangles")
            << huge("\x1b[65;1;1;N;N$x\x1b[N;N;N;N$z\x1b[1;1;N;N${\x1b[N;N;1;1$x") << QString();
        QTest::newRow("huge tab stops") << huge("\x1b[NI\x1b[NZ\x1b[Ng\x1b[N;Ng\tx") << any;
        QTest::newRow("huge modes") << huge("\x1b[?Nh\x1b[Nh\x1b[?N$p\x1b[N$p\x1b[N q") << any;
        QTest::newRow("huge window request") << huge("\x1b[N;N;Nt") << any;
        QTest::newRow("reverse wraparound with huge counts in margins")
            << huge("\x1b[?45h\x1b[3;5r\x1b[?69h\x1b[2;4s\x1b[4;3H\x1b[ND\x1b[N;ND\x1b[H\x1b[ND"
                    "x\b\x1b[20;20H\x1b[ND")
            << any;
        // One save lists the same four modes 100 times. One restore lists mode 1 thirty times.
        // Then come saves and restores of a mode numbered 99999999.
        QTest::newRow("modes saved over and over")
            << (QByteArray("\x1b[?") + QByteArray("1;7;45;1049;").repeated(100) + "s\x1b[?" +
                QByteArray("1;").repeated(30) + "r" + huge("\x1b[?Ns\x1b[?Nr"))
            << any;
        // The string breaks after each `\x1b` because a hex escape in C++ goes on through any
        // following hex digit: `"\x1b7"` would be one out-of-range character, not ESC and "7". The
        // position 999;999 is saved, the region is set to the one row 3;3, and the cursor is
        // restored before printing.
        QTest::newRow("save cursor far out, shrink by request, restore")
            << QByteArray("\x1b[999;999H\x1b"
                          "7\x1b[3;3r\x1b"
                          "8x")
            << any;
        // One hundred thousand combining marks on a single base character; the cell that holds
        // them must stay bounded and printable.
        QTest::newRow("combining marks piled on one character")
            << (QByteArray("a") + QByteArray("\xcc\x81").repeated(100000)) << any;
        // 4 << 20 is 4 MiB of title text, ended by BEL. The parser must drop back to ground state,
        // so "after" lands on row 0.
        QTest::newRow("giant OSC") << (QByteArray("\x1b]2;") + QByteArray(4 << 20, 'a') + "\aafter")
                                   << QStringLiteral("after");
        // A 4 MiB DCS status-string request, ended by `ESC \`. "after" must print in the first
        // row.
        QTest::newRow("giant DCS")
            << (QByteArray("\x1bP$q") + QByteArray(4 << 20, 'm') + "\x1b\\after")
            << QStringLiteral("after");
        // No terminator follows, so the 100000 '?' stay inside the OSC. The first row is not
        // checked, and `checkUsable`'s leading CAN must end the string.
        QTest::newRow("unterminated OSC then text")
            << (QByteArray("\x1b]4;1;") + QByteArray(100000, '?')) << QString();
        // Empty, negative, overflowing and malformed colour specs. None may stop the "ok" after
        // them from printing.
        QTest::newRow("OSC colours with bad specs")
            << QByteArray("\x1b]4;;;;\a\x1b]4;-1;?\a\x1b]4;99999999999;?\a\x1b]4;1;rgb:/\a"
                          "\x1b]4;1;rgb:12345/1/1\a\x1b]4;1;#12345\a\x1b]10;;;;;;\a\x1b]104;x;;\a"
                          "ok")
            << QStringLiteral("ok");
        // Float extremes, NaN and infinity in several colour spaces, plus 100000-character specs;
        // "ok" must still print in the first row.
        QTest::newRow("OSC colours with extreme numbers and long names")
            << (QByteArray("\x1b]11;CIELab:1e308/1e308/-1e308\a\x1b]11;CIELuv:1e-308/1e308/1e308\a"
                           "\x1b]11;TekHVC:1e308/1e-308/1e308\a\x1b]11;CIExyY:1e308/1e-308/1\a"
                           "\x1b]11;CIEuvY:-1e308/1e-308/1\a\x1b]11;rgbi:nan/inf/-inf\a"
                           "\x1b]11;CIEXYZ:1e999/0/0\a\x1b]11;CIELab:") +
                QByteArray(100000, '5') + "\a\x1b]11;" + QByteArray(100000, 'a') + "\aok")
            << QStringLiteral("ok");
        // Synchronized output is set again on each of 1000 lines and never cleared, and
        // `checkUsable` must still see "alive" on the screen.
        QTest::newRow("synchronized output begun and never ended")
            << (QByteArray("\x1b[?2026h") + QByteArray("x\x1b[?2026h\r\n").repeated(1000) + "ok")
            << any;
        QTest::newRow("OSC 8 without address")
            << QByteArray("\x1b]8\a\x1b]8;\a\x1b]8;;\aok") << QStringLiteral("ok");
        QTest::newRow("screens switched to and fro")
            << QByteArray("\x1b[?1049h\x1b[?47h\x1b[?1049l\x1b[?1047l\x1b[?1049l\x1b[?1048l")
                   .repeated(1000)
            << any;
        // A full reset (`ESC c`) while a scroll region, left/right margins and origin mode are set
        // must clear them all. Otherwise `checkUsable`'s cursor checks could fail.
        QTest::newRow("full reset in a scroll region")
            << QByteArray("\x1b[5;10r\x1b[?69h\x1b[3;9s\x1b[?6h\x1b"
                          "c")
            << any;
        // CAN (0x18) and SUB (0x1a) abort a CSI, an OSC and a DCS midway. The letter after each
        // prints, giving "xyz".
        QTest::newRow("cancelled sequences") << QByteArray("\x1b[1;2\x18x\x1b]2;t\x1a"
                                                           "y\x1bP1\x18z")
                                             << QStringLiteral("xyz");
        // Every CSI final byte with the largest parameters, plain and behind each marker.
        for (const char* prefix : {"", "?", ">", "=", "<", "$", " ", "'", "!", "\"", "?$"}) {
            // Only the first character of the prefix can be a private marker, and it goes before
            // the parameters.
            const bool marker = QByteArrayView("?>=<").contains(*prefix);
            const QByteArray lead = marker ? QByteArray(prefix, 1) : QByteArray();
            // Whatever is not a marker follows the parameters as intermediate bytes. For example,
            // "?$" gives lead "?" and tail "$", so each sequence reads `ESC [ ? parameters $
            // final`.
            const QByteArray tail = marker ? QByteArray(prefix + 1) : QByteArray(prefix);
            // Narrow and wide cells are on the screen first, so edits, copies and erases have both
            // kinds to split or move.
            QByteArray input = "abc中";
            // One list of huge values ending in 4294967295, the largest 32-bit unsigned value, and
            // one of all zeros, since zero is often taken as a default of one.
            for (const char* parameters : {"N;N;N;N;N;N;N;N;4294967295", "0;0;0;0;0;0;0;0;0"}) {
                // 0x40 to 0x7E is the CSI final-byte range, 63 finals for each parameter list.
                for (char final = 0x40; final <= 0x7E; ++final)
                    input += "\x1b[" + lead + huge(parameters) + tail + final;
            }
            QTest::addRow("every final with huge parameters, prefix '%s'", prefix) << input << any;
        }
        // 1 << 19 is 512 KiB for each of the three string types, each ended by `ESC \`; "after"
        // must then print in the first row.
        QTest::newRow("giant APC, PM and SOS")
            << (QByteArray("\x1b_") + QByteArray(1 << 19, 'a') + "\x1b\\\x1b^" +
                QByteArray(1 << 19, 'p') + "\x1b\\\x1bX" + QByteArray(1 << 19, 's') + "\x1b\\after")
            << QStringLiteral("after");
        QTest::newRow("REP in insert mode with a huge count")
            << huge("\x1b[4hx\x1b[Nb\x1b[H中\x1b[Nb") << any;
        QTest::newRow("REP of a wide character inside narrow margins")
            << huge("\x1b[?69h\x1b[3;5s\x1b[2;4r\x1b[?6h中\x1b[Nb\x1b[4h中\x1b[Nb") << any;
        // Controls inside a CSI and between ESC and its final byte: C0 controls act at once
        // without ending the sequence, and NUL and DEL are ignored. The input is split after
        // `\x0d`, `\x0a` and `\x0b`, because a following "1" or "2" or "7" would extend the hex
        // escape.
        QTest::newRow("control characters everywhere") << QByteArray("\x1b[\x08\x0d"
                                                                     "1\x0a;\x09"
                                                                     "2H\x1b\x0b"
                                                                     "7\x00\x7f"
                                                                     "ok")
                                                       << any;
    }

    // Feeds the whole input at once, checks the first row if one is given, checks usability, then
    // compares against a byte-by-byte run.
    void survives() {
        QFETCH(QByteArray, input);
        QFETCH(QString, firstRow);
        TerminalEmulator emulator(24, 80);
        emulator.feed(input);
        if (!firstRow.isNull())
            QCOMPARE(screenRow(emulator, 0), firstRow);
        checkUsable(emulator);

        // The same bytes split at every byte give the same screen.
        if (input.size() > 4096)
            return;
        // Two fresh emulators are used, because `checkUsable` has already written "alive" into
        // `emulator`.
        TerminalEmulator pieces(24, 80);
        for (const char byte : input)
            pieces.feed(QByteArrayView(&byte, 1));
        TerminalEmulator whole(24, 80);
        whole.feed(input);
        // Comparing `lineCount` and every line, history included, shows that the split feed
        // scrolled exactly as far as the whole feed.
        QCOMPARE(pieces.lineCount(), whole.lineCount());
        for (int i = 0; i < whole.lineCount(); ++i)
            QCOMPARE(pieces.lineText(i), whole.lineText(i));
    }

    // Operations that change a whole region at once, on a screen of numbered rows: what they
    // leave is what the same steps one by one would.
    void bulkOperationsLeaveTheScreenExpected_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<Rows>("rows"); // screen rows checked, by number

        // Turns on left/right margin mode, sets the left margin to column 2 with the right margin
        // left at the edge, and puts the cursor at row 24, column 2.
        const QByteArray margins = "\x1b[?69h\x1b[2s\x1b[24;2H";
        const QString full = QString(80, QLatin1Char('x'));
        // Three REPs write 3 × (1 + 65535) = 196608 x's into columns 2 to 80, 79 per row. Since
        // 196608 − 79 × 2488 = 56, the last row holds 56 x's, and column 1 keeps its "r".
        QTest::newRow("REP inside left and right margins fills them and scrolls the rest")
            << margins + QByteArray("x\x1b[65535b").repeated(3)
            << Rows{{0, "r" + full.mid(1)}, {23, "r" + QString(56, QLatin1Char('x'))}};
        // 65536 wide characters at 40 per row leave 65536 mod 40 = 16 on the last row.
        QTest::newRow("REP of a wide character fills whole rows")
            << QByteArray("\x1b[H\x1b[2J\xe4\xb8\xad\x1b[65535b")
            << Rows{{0, QString(40, QChar(0x4E2D))}, {23, QString(16, QChar(0x4E2D))}};
        // 65536 x's at 80 per row leave 65536 − 80 × 819 = 16 on the last row; insert mode must
        // not keep pushing earlier copies aside.
        QTest::newRow("REP in insert mode fills whole rows")
            << QByteArray("\x1b[H\x1b[4hx\x1b[65535b") << Rows{{0, full}, {23, full.left(16)}};
        // Five line feeds at the bottom scroll only columns 2 to 80 up by five. Row 0 joins row
        // 00's "r" to row 05's "ow 05", while rows 19 to 23 keep only their "r".
        QTest::newRow("line feeds inside left and right margins keep the column outside")
            << margins + QByteArray("\n").repeated(5)
            << Rows{{0, "row 05"}, {18, "row 23"}, {19, "r"}, {23, "r"}};
        // Only columns 3 and 4 scroll up by two, so the last two rows lose "w " and keep "ro" and
        // their numbers.
        QTest::newRow("line feeds inside narrow margins in the middle")
            << QByteArray("\x1b[?69h\x1b[3;4s\x1b[24;3H\n\n")
            << Rows{{0, "row 00"}, {21, "row 21"}, {22, "ro  22"}, {23, "ro  23"}};
        // Two reverse indexes at the top move columns 2 to 80 down by two. Rows 0 and 1 keep only
        // their "r", and row 2 now reads "row 00".
        QTest::newRow("reverse index inside left and right margins")
            << QByteArray("\x1b[?69h\x1b[2s\x1b[1;2H\x1bM\x1bM")
            << Rows{{0, "r"}, {1, "r"}, {2, "row 00"}, {23, "row 21"}};
        // Each CR returns to the left margin in column 2, so "abc" fills columns 2 to 4. Thirty
        // lines scroll every row, so each one keeps only the "r" in column 1.
        QTest::newRow("text and line feeds inside margins")
            << margins + QByteArray("abc\r\n").repeated(30)
            << Rows{{0, "rabc"}, {22, "rabc"}, {23, "r"}};
        // ESC # 8 fills the screen with "E". The last fill comes after the last erase, so "y"
        // lands at 3;3 on a full screen of "E".
        QTest::newRow("screen alignment, then an erase, then text")
            << QByteArray("\x1b#8\x1b[2J\x1b#8\x1b[5;5Hx\x1b[2J\x1b#8\x1b[3;3Hy")
            << Rows{{0, QString(80, QLatin1Char('E'))},
                    {2, "EEy" + QString(77, QLatin1Char('E'))},
                    {4, QString(80, QLatin1Char('E'))}};
        // Fifty resets in a row, each after some text, must leave only the final "ok" and blank
        // rows.
        QTest::newRow("full resets, then text") << QByteArray("text\x1b"
                                                              "c")
                                                           .repeated(50) +
                                                       "ok"
                                                << Rows{{0, "ok"}, {1, ""}, {23, ""}};
        // Inserting 65535 lines at row 5 only blanks rows 5 to 24. Deleting one line at row 3 then
        // pulls row 03 up and a blank row after it.
        QTest::newRow("lines inserted and deleted beyond the region")
            << QByteArray("\x1b[5;1H\x1b[65535L\x1b[3;1H\x1b[1M")
            << Rows{{0, "row 00"}, {1, "row 01"}, {2, "row 03"}, {3, ""}, {23, ""}};
        // Each scroll clears only its own region: rows 3 to 6 (indexes 2 to 5) and rows 10 to 12
        // (indexes 9 to 11). The rows beside them stay.
        QTest::newRow("scrolls up and down beyond the region")
            << QByteArray("\x1b[3;6r\x1b[65535S\x1b[r\x1b[10;12r\x1b[65535T\x1b[r")
            << Rows{{1, "row 01"}, {2, ""}, {5, ""}, {6, "row 06"}, {9, ""}, {12, "row 12"}};
        // Within rows 1 to 3 and columns 3 to 5, " @" shifts the columns out, leaving "ro   0".
        // Later, "'}" inserts 65535 columns at column 3 on rows 5 to 24, which pushes everything
        // from column 3 off and leaves "ro".
        QTest::newRow("columns shifted and inserted beyond the region")
            << QByteArray("\x1b[1;3r\x1b[?69h\x1b[3;5s\x1b[1;3H\x1b[65535 @\x1b[?69l\x1b[r"
                          "\x1b[5;24r\x1b[5;3H\x1b[65535'}")
            << Rows{{0, "ro   0"}, {2, "ro   2"}, {3, "row 03"}, {4, "ro"}, {23, "ro"}};
        QTest::newRow("screens flipped keep the main screen")
            << QByteArray("\x1b[?1047h\x1b[?1047l").repeated(100)
            << Rows{{0, "row 00"}, {23, "row 23"}};
        // The whole screen is copied to 2;2. Row 1 gets "r" from column 1 followed by row 00, and
        // row 0 is untouched.
        QTest::newRow("the whole screen copied one row and column on")
            << QByteArray("\x1b[1;1;24;80;1;2;2;1$v")
            << Rows{{0, "row 00"}, {1, "rrow 00"}, {23, "rrow 22"}};
        // Copying from 2;2 to 1;1 shifts up and left by one; the last row and column are outside
        // the target and stay.
        QTest::newRow("the whole screen copied one row and column back")
            << QByteArray("\x1b[2;2;24;80;1;1;1;1$v")
            << Rows{{0, "ow 01"}, {22, "ow 23"}, {23, "row 23"}};
        // The source and target overlap, yet each copy acts as if taken whole before writing. Each
        // pass adds exactly one "r" instead of smearing "r" across the row.
        QTest::newRow("every row copied onto itself one column on")
            << QByteArray("\x1b[1;1;24;79;1;1;2;1$v\x1b[1;1;24;79;1;1;2;1$v")
            << Rows{{0, "rrrow 00"}, {23, "rrrow 23"}};
        // The wide character fills columns 1 and 2, and only column 2 is inside the margins. When
        // its tail scrolls away, the head left in column 1 becomes a blank, giving " ow 01".
        QTest::newRow("line feeds inside margins blank the half of a wide character they cut")
            << QByteArray("\x1b[1;1H\xe4\xb8\xad\x1b[?69h\x1b[2s\x1b[24;2H\n")
            << Rows{{0, " ow 01"}, {1, "row 02"}, {23, "r"}};
        // Both halves of the wide character, in columns 79 and 80, are inside the margins, so it
        // moves up whole: 6 + 72 columns, then the character in 79 and 80.
        QTest::newRow("line feeds inside margins keep a wide character at the right edge")
            << QByteArray("\x1b[24;79H\xe4\xb8\xad\x1b[?69h\x1b[2s\x1b[24;2H\n")
            << Rows{{22, "row 23" + QString(72, QLatin1Char(' ')) + QChar(0x4E2D)}, {23, "r"}};
        // Both halves sit in columns 1 and 2, inside margins 1 to 79, so the reverse index moves
        // the pair down whole onto row 1.
        QTest::newRow("reverse index inside margins keeps a wide character at the left edge")
            << QByteArray("\x1b[1;1H\xe4\xb8\xad\x1b[?69h\x1b[1;79s\x1b[1;1H\x1bM")
            << Rows{{0, ""}, {1, QString(QChar(0x4E2D)) + "w 00"}};
    }

    void bulkOperationsLeaveTheScreenExpected() {
        QFETCH(QByteArray, input);
        QFETCH(Rows, rows);
        TerminalEmulator emulator(24, 80);
        // Labels every row "row 00" to "row 23"; `arg(row, 2, 10, '0')` pads to two digits, so the
        // expected rows can tell each moved line apart.
        for (int row = 0; row < 24; ++row)
            emulator.feed(QStringLiteral("\x1b[%1;1Hrow %2")
                              .arg(row + 1)
                              .arg(row, 2, 10, QLatin1Char('0'))
                              .toLatin1());
        emulator.feed(input);
        // Only the listed rows are compared; the others are left to `checkUsable`.
        for (auto row = rows.cbegin(); row != rows.cend(); ++row)
            QCOMPARE(screenRow(emulator, row.key()), row.value());
        checkUsable(emulator);
    }

    void scrollingKeepsTheScrollbackInOrder() {
        // Rows scrolled off with cells still owed, then erased and scrolled again.
        TerminalEmulator emulator(24, 80);
        // 1000 numbered lines end at the start of a blank line. The screen then shows 978 to 1000
        // plus that blank line, and 1 to 977 have gone to history.
        QByteArray lines;
        for (int i = 1; i <= 1000; ++i)
            lines += QByteArray::number(i) + "\r\n";
        // The erase, index and three-line scroll push four more rows into history.
        lines += "\x1b[2J\x1b[24;1H\x1b"
                 "D\x1b[3S";
        emulator.feed(lines);
        QCOMPARE(emulator.scrollbackCount(), 500);
        QCOMPARE(emulator.lineText(0), QStringLiteral("482"));
        QCOMPARE(emulator.lineText(495), QStringLiteral("977"));
        QCOMPARE(emulator.lineText(496), QStringLiteral(""));
        checkUsable(emulator);
    }

    void survivesOnTinyScreens_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::newRow("wide characters on one column") << QByteArray("中中中\x1b[b中");
        QTest::newRow("wide characters without autowrap") << QByteArray("\x1b[?7l中中中中");
        QTest::newRow("margins") << QByteArray("\x1b[?69h\x1b[1;1s\x1b[1;1rxyz\x1b[L\x1b[M");
        QTest::newRow("rectangles") << QByteArray("ab\x1b[1;1;9;9;1;1;1;1$v\x1b[88;1;1;9;9$x");
        QTest::newRow("tabs") << QByteArray("\t\t\x1b[9I\x1b[9Z\x1bH\x1b[3g");
    }

    void survivesOnTinyScreens() {
        QFETCH(QByteArray, input);
        // `QSize` is (width, height), so these are 1 × 1, one row of two columns, and three rows
        // of one column.
        for (const QSize size : {QSize(1, 1), QSize(2, 1), QSize(1, 3)}) {
            TerminalEmulator emulator(size.height(), size.width());
            emulator.feed(input);
            QVERIFY(emulator.cursorRow() < emulator.rows());
            QVERIFY(emulator.cursorColumn() < emulator.columns());
        }
    }

    void survivesResizes_data() {
        QTest::addColumn<Script>("script");
        QTest::newRow("resize storm") << Script{feed("hello 中 world\r\n"),
                                                resize(1, 1),
                                                feed("x"),
                                                resize(300, 500),
                                                feed("\x1b[300;500Hy"),
                                                resize(1, 1),
                                                resize(24, 80),
                                                resize(1, 500),
                                                resize(300, 1),
                                                resize(24, 80)};
        QTest::newRow("alternate screen, resize, restore")
            << Script{feed("\x1b[10;40Hmain\x1b[?1049h\x1b[20;70Halt\x1b"
                           "7"),
                      resize(1, 1),
                      feed("\x1b"
                           "8a"),
                      resize(300, 500),
                      feed("\x1b[?1049l\x1b"
                           "8b\x1b[?47h\x1b[?1047l\x1b[?1048l"),
                      resize(5, 5)};
        QTest::newRow("margins, resize")
            << Script{feed("\x1b[?69h\x1b[10;70s\x1b[5;20r\x1b[?6h\x1b[99;99Hx"),
                      resize(3, 4),
                      feed("\x1b[2;3s\x1b[2;3r\x1b[99;99Hy\x1b[5@\x1b[5P\x1b[5L\x1b[5M\x1b[5X"
                           "\x1b[5S\x1b[5T\x1b[5 @\x1b[5 A\x1b[5'}\x1b[5'~\x1b"
                           "6\x1b"
                           "9"),
                      resize(1, 1),
                      feed("z\x1b[99b"),
                      resize(300, 500),
                      feed("\x1b[99;99Hw")};
        QTest::newRow("huge rectangles on a large screen") << Script{
            resize(300, 500), feed(huge("x\x1b[88;1;1;N;N$x\x1b[1;1;N;N;1;2;2;1$v\x1b[1;1;N;N$z"
                                        "\x1b[1;1;N;N${\x1b[?6h\x1b[?69h\x1b[2;Ns\x1b[2;Nr"
                                        "\x1b[88;0;0;0;0$x\x1b[0;0;0;0;0;0;0;0$v\x1b[N;N;1;1$z"))};
        // Each copy in insert mode once shifted the rest of its row: a few hundred REPs then
        // kept a large screen busy for seconds.
        QTest::newRow("REP in insert mode on a large screen, again and again")
            << Script{resize(300, 500), feed("\x1b[4h" + QByteArray("x\x1b[99999b").repeated(500))};
        // Found by fuzzing: a wide character through a screen of one column.
        QTest::newRow("wide character through one column")
            << Script{feed("中"), resize(30, 1), resize(24, 80)};
        QTest::newRow("wide character's half overwritten on one column")
            << Script{feed("文\x1b"
                           "8"),
                      resize(49, 1), feed("/"), resize(33, 70)};
    }

    void survivesResizes() {
        QFETCH(Script, script);
        // Runs each script twice, whole-step feeds and then one byte per call, on a fresh emulator
        // each time.
        for (const bool byteByByte : {false, true}) {
            TerminalEmulator emulator(24, 80);
            run(emulator, script, byteByByte);
            checkUsable(emulator);
            // Stops after the first failing pass, so the byte-by-byte run does not repeat the same
            // failures.
            if (QTest::currentTestFailed())
                return;
        }
    }

    void saveCursorShrinkRestore() {
        TerminalEmulator emulator(24, 80);
        // Saves the cursor at 24;80 with bold red set, then the screen shrinks far below that
        // position.
        emulator.feed("\x1b[24;80H\x1b[1;31m\x1b"
                      "7");
        emulator.resize(5, 10);
        emulator.feed("\x1b"
                      "8X");
        QVERIFY(emulator.cursorRow() < 5);
        QVERIFY(emulator.cursorColumn() < 10);
        checkUsable(emulator);
    }

    void tenMillionRequestsAreAnsweredOneByOne() {
        // Each answer leaves at once: the emulator keeps none of them back, so a program that
        // floods requests cannot grow its memory (the view's queue bounds what waits).
        TerminalEmulator emulator;
        qint64 answers = 0;
        qint64 largest = 0;
        connect(&emulator, &TerminalEmulator::answer, [&](const QByteArray& bytes) {
            ++answers;
            largest = qMax(largest, bytes.size());
        });
        // 100000 requests per block, fed 100 times, gives ten million requests.
        const QByteArray block = QByteArray("\x1b[c").repeated(100000);
        for (int i = 0; i < 100; ++i)
            emulator.feed(block);
        QCOMPARE(answers, 10000000);
        // The largest answer is as long as one reply, so no call ever carried two or more answers
        // at once.
        QCOMPARE(largest, qint64(qstrlen("\x1b[?65;4;1;2;6;21;22;17;28c")));
    }

    void longLinksStayBounded() {
        // Hundreds of 15000-character addresses, each on a line of its own: more than the room
        // for addresses holds. Links beyond it are dropped, the text stays, nothing is wrong.
        TerminalEmulator emulator(24, 80);
        // 600 addresses of more than 15000 bytes each come to over 9 MB, more than the 4 MiB bound
        // checked below.
        for (int i = 0; i < 600; ++i) {
            const QByteArray uri =
                "https://example.test/" + QByteArray::number(i) + '/' + QByteArray(15000, 'x');
            emulator.feed(QByteArray("\x1b]8;;" + uri + "\x1b\\L" + QByteArray::number(i) +
                                     "\x1b]8;;\x1b\\\r\n"));
        }
        QSet<quint16> distinct;
        for (int i = 0; i < emulator.lineCount(); ++i) {
            // Only lines with a label are checked. A cell's link number is 0 when it has none.
            const TerminalCell& cell = emulator.line(i).cells[0];
            const QString text = emulator.lineText(i);
            if (text.isEmpty())
                continue;
            QVERIFY(text.startsWith(QLatin1Char('L')));
            // The cell right after the label, for example index 4 after "L599", must carry no
            // link, because each link is closed after its label.
            QCOMPARE(emulator.line(i).cells[size_t(text.size())].link, quint16(0));
            if (cell.link == 0)
                continue;
            distinct.insert(cell.link);
            // The number in the label must appear in the address, so a reused link number never
            // points to another line's address.
            QVERIFY(emulator.hyperlink(cell.link).startsWith(
                QStringLiteral("https://example.test/") + text.mid(1) + '/'));
        }
        QVERIFY(!distinct.isEmpty());
        // The kept addresses, at 15000 bytes each, must fit in 4 << 20 bytes.
        QVERIFY(distinct.size() * 15000 <= 4 << 20);
    }

    void linksInLongLines_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("url"); // null: no link there

        const QByteArray brackets = "http://e.example/" + QByteArray(30000, ')');
        QTest::newRow("an address before thirty thousand closing brackets ends before them")
            << brackets << 0 << 3 << QStringLiteral("http://e.example/");
        QTest::newRow("the brackets after an address are no link")
            << brackets << 200 << 5 << QString();
        const QByteArray longPath = "http://e.example/" + QByteArray(10000, 'a');
        QTest::newRow("an address is cut after 4096 cells")
            << longPath << 10 << 0
            << QString::fromLatin1("http://e.example/" + QByteArray(4096 - 17, 'a'));
        QTest::newRow("the text beyond those 4096 cells is no link")
            << longPath << 60 << 0 << QString();
    }

    void linksInLongLines() {
        QFETCH(QByteArray, text);
        QFETCH(int, index);
        QFETCH(int, column);
        QFETCH(QString, url);
        TerminalEmulator emulator(24, 80);
        emulator.feed(text);
        // `linkAt` searches the text around the given line and column; the result's URL is
        // compared with a null string when no link is expected.
        const std::optional<TerminalLink> link = linkAt(emulator, index, column);
        QCOMPARE(link ? link->url : QString(), url);
    }

    void manyDistinctCombinationsKeepTheirMarks() {
        // More distinct characters with marks than the first table holds: those scrolled away
        // give their room to new ones, and every mark still shows, on the screen and in copies.
        TerminalEmulator emulator(24, 80);
        QByteArray text;
        // 70000 distinct base characters from U+10000, each with U+0301, followed by a new line
        // holding "e" with U+20D7.
        for (char32_t base = 0x10000; base < 0x10000 + 70000; ++base) {
            const char32_t pair[] = {base, U'\u0301'};
            text += QString::fromUcs4(pair, 2).toUtf8();
        }
        text += "\r\ne\u20d7";
        emulator.feed(text);
        // Line numbers count history first, so the cursor's line is the history count plus its
        // row.
        const int row = emulator.scrollbackCount() + emulator.cursorRow();
        QCOMPARE(emulator.lineText(row), QStringLiteral("e\u20d7"));
        const char32_t last[] = {0x10000 + 69999, U'\u0301'};
        // The previous line must end with the last pair still marked, though far more pairs were
        // stored than one table holds.
        QVERIFY(emulator.lineText(row - 1).endsWith(QString::fromUcs4(last, 2)));
        checkUsable(emulator);
    }

    void moreLinksThanNumbersOnAFullScreen() {
        // Each of 150 000 cells holds a link of its own, so no number is ever free again; the
        // links beyond are dropped without a walk over the whole buffer for each.
        TerminalEmulator emulator(300, 500);
        QByteArray output;
        // 100000 links of one cell each. The test compares link numbers as `quint16`, which holds
        // only 65535 non-zero values, so later links cannot all get numbers.
        for (int i = 0; i < 100000; ++i)
            output += "\x1b]8;;" + QByteArray::number(i) + "\x1b\\x";
        emulator.feed(output);
        const auto address = [&](int row, int column) {
            return emulator.hyperlink(emulator.line(row).cells[size_t(column)].link);
        };
        QCOMPARE(address(0, 0), QStringLiteral("0"));
        // Row 1, column 0 holds the 501st "x", written under link "500", since each row holds 500
        // cells.
        QCOMPARE(address(1, 0), QStringLiteral("500"));
        checkUsable(emulator);
    }
};

KELVO_TEST_MAIN(TerminalHostileInputTest)
#include "tst_terminalhostileinput.moc"
