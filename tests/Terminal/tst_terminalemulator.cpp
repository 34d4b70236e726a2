/*
 * Drives TerminalEmulator by feeding it byte strings as a pty would, often split over several
 * feed() calls, and then inspects the result. The grid is read through screenRow and screenCell,
 * the scrollback through lineText and line, and replies to the program through the answer signal.
 * Keys, pastes and mouse reports are collected from the output signal, and repaint state comes
 * from takeDamage, which empties what it returns. Most tests compare against what xterm does for
 * the same input, and recordedSession replays a captured session from a fixture file.
 */
#include "EmulatorScreen.h"
#include "KelvoTest.h"

#include "Terminal/BellLimiter.h"
#include "Terminal/TerminalEmulator.h"

#include <QFile>
#include <QSignalSpy>

using kelvo::test::screenCell;
using kelvo::test::screenRow;

class TerminalEmulatorTest : public QObject {
    Q_OBJECT

    // Feeds `input` and returns every answer the emulator gave.
    static QByteArray answer(TerminalEmulator& emulator, const QByteArray& input) {
        // Collects answers in a local buffer for the length of this one feed.
        QByteArray replies;
        QObject::connect(&emulator, &TerminalEmulator::answer,
                         [&](const QByteArray& bytes) { replies += bytes; });
        emulator.feed(input);
        // The lambda refers to the local replies, so every answer connection is removed before
        // returning; otherwise a later answer would write to a dead stack variable.
        QObject::disconnect(&emulator, &TerminalEmulator::answer, nullptr, nullptr);
        return replies;
    }

    static QByteArray fixture(const char* name) {
        QFile file(QStringLiteral(KELVO_FIXTURES "/Terminal/") + QLatin1String(name));
        // A missing fixture yields an empty array, which recordedSession turns into a failure.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private Q_SLOTS:
    void deviceAttributes_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("expected");
        // The primary and secondary attribute replies are fixed strings; a request with a nonzero
        // argument, such as CSI 1 c, gets no answer at all.
        const QByteArray primary = "\x1b[?65;4;1;2;6;21;22;17;28c";
        const QByteArray secondary = "\x1b[>65;20;1c";
        QTest::newRow("CSI c") << QByteArray("\x1b[c") << primary;
        QTest::newRow("CSI 0 c") << QByteArray("\x1b[0c") << primary;
        QTest::newRow("CSI 1 c") << QByteArray("\x1b[1c") << QByteArray();
        QTest::newRow("CSI > c") << QByteArray("\x1b[>c") << secondary;
        QTest::newRow("CSI > 0 c") << QByteArray("\x1b[>0c") << secondary;
        QTest::newRow("CSI > 1 c") << QByteArray("\x1b[>1c") << QByteArray();
        // ESC space G switches replies to 8-bit controls, so CSI becomes the single byte 0x9B. ESC
        // space F switches back to 7-bit, and so does a full reset.
        QTest::newRow("8-bit") << QByteArray("\x1b G\x1b[c")
                               << QByteArray("\x9b?65;4;1;2;6;21;22;17;28c");
        QTest::newRow("8-bit secondary")
            << QByteArray("\x1b G\x1b[>c") << QByteArray("\x9b>65;20;1c");
        QTest::newRow("back to 7-bit") << QByteArray("\x1b G\x1b F\x1b[c") << primary;
        // The literal is split so that c is not read as part of the hex escape, since \x1bc would
        // be one escape.
        QTest::newRow("reset to 7-bit") << QByteArray("\x1b G\x1b"
                                                      "c\x1b[c")
                                        << primary;
        // CUP to row 3, column 5, then the cursor position report, then DA, then a status report:
        // the answers must come out in the same order.
        QTest::newRow("in order with other answers")
            << QByteArray("\x1b[3;5H\x1b[6n\x1b[c\x1b[5n")
            << QByteArray("\x1b[3;5R" + primary + "\x1b[0n");
        QTest::newRow("text around it") << QByteArray("ab\x1b[cd") << primary;
    }

    void deviceAttributes() {
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, expected);
        TerminalEmulator emulator;
        QCOMPARE(answer(emulator, input), expected);
    }

    void deviceAttributesSplitOverReads() {
        // A program's request may arrive a byte at a time; it is answered once, by Kelvo.
        TerminalEmulator emulator;
        QByteArray replies;
        connect(&emulator, &TerminalEmulator::answer,
                [&](const QByteArray& bytes) { replies += bytes; });
        // One feed per byte, so the parser must hold a half-read CSI across calls. The trailing
        // NUL of the literal is not part of the QByteArray.
        for (char c : QByteArray("x\x1b[>0cy"))
            emulator.feed(QByteArrayView(&c, 1));
        QCOMPARE(replies, QByteArray("\x1b[>65;20;1c"));
        QCOMPARE(screenRow(emulator, 0), QStringLiteral("xy"));
    }

    void scrollbackKeepsTheLast500Lines() {
        TerminalEmulator emulator(24, 80);
        QByteArray text;
        // Each of the 600 lines ends in CR LF, so the cursor finishes on a 601st, empty row.
        for (int i = 0; i < 600; ++i)
            text += "line " + QByteArray::number(i) + "\r\n";
        emulator.feed(text);
        // 601 rows were written (the last one empty): 577 left the screen, 500 are kept.
        QCOMPARE(emulator.scrollbackCount(), 500);
        // 500 kept lines plus the 24 screen rows.
        QCOMPARE(emulator.lineCount(), 524);
        QCOMPARE(emulator.lineText(0), QStringLiteral("line 77"));
        QCOMPARE(emulator.lineText(499), QStringLiteral("line 576"));
        QCOMPARE(screenRow(emulator, 0), QStringLiteral("line 577"));
        QCOMPARE(screenRow(emulator, 22), QStringLiteral("line 599"));
        QCOMPARE(emulator.cursorRow(), 23);
        // firstLineNumber counts the lines dropped from the front of the scrollback, so it equals
        // the number in the oldest kept line.
        QCOMPARE(emulator.firstLineNumber(), 77);
    }

    void scrollRegionBelowTheTopKeepsNoHistory() {
        TerminalEmulator emulator(5, 20);
        // DECSTBM sets the scroll region to rows 2 to 4, and the cursor starts on its bottom row.
        emulator.feed("top\x1b[2;4r\x1b[4;1H");
        // LF without CR keeps the column, so each letter lands one column further right. Each LF
        // scrolls only rows 2 to 4, and a goes off the region's top without reaching the
        // scrollback: rows 2 to 4 end as " b", "  c", "   d".
        emulator.feed("a\nb\nc\nd");
        QCOMPARE(emulator.scrollbackCount(), 0);
        QCOMPARE(screenRow(emulator, 0), QStringLiteral("top"));
        QCOMPARE(screenRow(emulator, 1), QStringLiteral(" b"));
        QCOMPARE(screenRow(emulator, 3), QStringLiteral("   d"));
    }

    void alternateScreen() {
        TerminalEmulator emulator(5, 20);
        emulator.feed("one\r\ntwo\r\nthree\r\nfour\r\nfive\r\nsix");
        QCOMPARE(emulator.scrollbackCount(), 1);
        // Mode 1049 saves the cursor and switches to the alternate screen; ESC [ H homes the
        // cursor before alt is written.
        emulator.feed("\x1b[?1049h\x1b[Halt");
        QVERIFY(emulator.alternateScreen());
        // The scrollback does not count while the alternate screen is shown.
        QCOMPARE(emulator.scrollbackCount(), 0);
        QCOMPARE(screenRow(emulator, 0), QStringLiteral("alt"));
        QCOMPARE(screenRow(emulator, 4), QString());
        // Lines scrolled on the alternate screen go nowhere.
        emulator.feed("\x1b[5;1H\n\n\n");
        emulator.feed("\x1b[?1049l");
        QVERIFY(!emulator.alternateScreen());
        QCOMPARE(emulator.scrollbackCount(), 1);
        QCOMPARE(emulator.lineText(0), QStringLiteral("one"));
        QCOMPARE(screenRow(emulator, 4), QStringLiteral("six"));
        // Leaving the alternate screen restores the cursor saved on entry, just after six.
        QCOMPARE(emulator.cursorRow(), 4);
        QCOMPARE(emulator.cursorColumn(), 3);
    }

    void wideCharacters() {
        TerminalEmulator emulator(3, 10);
        emulator.feed("中文ab");
        QCOMPARE(screenRow(emulator, 0), QStringLiteral("中文ab"));
        // A wide character takes two cells: its lead cell, marked Wide, holds the character, and
        // the next cell is a WideTail.
        QVERIFY(screenCell(emulator, 0, 0).attrs & CellAttribute::Wide);
        QVERIFY(screenCell(emulator, 0, 1).attrs & CellAttribute::WideTail);
        QCOMPARE(screenCell(emulator, 0, 2).ch, U'文');
        QCOMPARE(screenCell(emulator, 0, 4).ch, U'a');
        QCOMPARE(emulator.cursorColumn(), 6);
        // Writing over half of a wide character removes all of it.
        emulator.feed("\x1b[1;2Hx");
        QCOMPARE(screenRow(emulator, 0), QStringLiteral(" x文ab"));
        QVERIFY(!(screenCell(emulator, 0, 0).attrs & CellAttribute::Wide));
    }

    void wideCharacterAtTheEdgeWraps() {
        TerminalEmulator emulator(3, 5);
        // abcd fill columns 0 to 3, and one column is too few for 中, so the character goes to the
        // next row and the last column stays empty.
        emulator.feed("abcd中");
        QCOMPARE(screenRow(emulator, 0), QStringLiteral("abcd"));
        QCOMPARE(screenRow(emulator, 1), QStringLiteral("中"));
    }

    void combiningCharacters() {
        TerminalEmulator emulator(3, 10);
        // The UTF-8 bytes cc 81 are U+0301, which joins the e in cell 0; x goes to cell 1.
        emulator.feed("e\xcc\x81x");
        QCOMPARE(emulator.cellText(screenCell(emulator, 0, 0)), QStringLiteral("e\u0301"));
        QCOMPARE(screenRow(emulator, 0), QStringLiteral("e\u0301x"));
    }

    void attributes_data() {
        QTest::addColumn<QByteArray>("sequence");
        QTest::addColumn<int>("attrs");
        QTest::addColumn<quint32>("fg");
        QTest::addColumn<quint32>("bg");
        using namespace CellAttribute;
        // Default is the colour value of a cell no SGR has coloured.
        const quint32 none = CellColor::Default;
        QTest::newRow("plain") << QByteArray() << 0 << none << none;
        QTest::newRow("bold") << QByteArray("\x1b[1m") << int(Bold) << none << none;
        QTest::newRow("dim") << QByteArray("\x1b[2m") << int(Dim) << none << none;
        QTest::newRow("italic") << QByteArray("\x1b[3m") << int(Italic) << none << none;
        QTest::newRow("underline") << QByteArray("\x1b[4m") << int(Underline) << none << none;
        QTest::newRow("reverse") << QByteArray("\x1b[7m") << int(Reverse) << none << none;
        QTest::newRow("strike") << QByteArray("\x1b[9m") << int(Strike) << none << none;
        QTest::newRow("bold and dim") << QByteArray("\x1b[1;2m") << int(Bold | Dim) << none << none;
        QTest::newRow("22 ends dim") << QByteArray("\x1b[2m\x1b[22m") << 0 << none << none;
        QTest::newRow("0 ends dim") << QByteArray("\x1b[2m\x1b[0m") << 0 << none << none;
        QTest::newRow("empty ends dim") << QByteArray("\x1b[2m\x1b[m") << 0 << none << none;
        // 0;2 in one sequence resets bold first and then sets dim.
        QTest::newRow("reset then dim")
            << QByteArray("\x1b[1m\x1b[0;2m") << int(Dim) << none << none;
        QTest::newRow("ansi red") << QByteArray("\x1b[31m") << 0 << CellColor::indexed(1) << none;
        // SGR 100 to 107 pick the bright colours, so 102 is palette index 10.
        QTest::newRow("bright bg")
            << QByteArray("\x1b[102m") << 0 << none << CellColor::indexed(10);
        QTest::newRow("256 colours") << QByteArray("\x1b[38;5;200;48;5;17m") << 0
                                     << CellColor::indexed(200) << CellColor::indexed(17);
        QTest::newRow("true colour")
            << QByteArray("\x1b[38;2;10;20;30m") << 0 << CellColor::rgb(10, 20, 30) << none;
        // The colour's own arguments are no attributes: 2 here is not dim.
        QTest::newRow("colour argument 2")
            << QByteArray("\x1b[38;5;2m") << 0 << CellColor::indexed(2) << none;
        QTest::newRow("true colour argument 2")
            << QByteArray("\x1b[48;2;2;2;2m") << 0 << none << CellColor::rgb(2, 2, 2);
        QTest::newRow("default again") << QByteArray("\x1b[31;41m\x1b[39;49m") << 0 << none << none;
    }

    void attributes() {
        QFETCH(QByteArray, sequence);
        QFETCH(int, attrs);
        QFETCH(quint32, fg);
        QFETCH(quint32, bg);
        TerminalEmulator emulator(3, 20);
        // The X is drawn with the pen the sequence left and is then read back from cell 0,0.
        emulator.feed(QByteArray(sequence + "X"));
        const TerminalCell& x = screenCell(emulator, 0, 0);
        QCOMPARE(x.ch, U'X');
        QCOMPARE(int(x.attrs), attrs);
        QCOMPARE(x.fg, fg);
        QCOMPARE(x.bg, bg);
    }

    void dimSplitOverReads() {
        TerminalEmulator emulator(3, 20);
        // The CSI is split over three feeds, so the parameter must survive between calls.
        emulator.feed("\x1b[");
        emulator.feed("2");
        emulator.feed("mX");
        QVERIFY(screenCell(emulator, 0, 0).attrs & CellAttribute::Dim);
    }

    void eraseUsesThePenBackground() {
        TerminalEmulator emulator(3, 10);
        // ED 2 clears the screen and fills every cell with the pen's background, index 4 from SGR
        // 44, even cells that never held text.
        emulator.feed("abc\x1b[44m\x1b[2J");
        QCOMPARE(screenCell(emulator, 1, 5).bg, CellColor::indexed(4));
        QCOMPARE(screenRow(emulator, 0), QString());
    }

    void insertAndDeleteCharacters() {
        TerminalEmulator emulator(3, 10);
        // ICH 2 at column 2 pushes bcdef right, giving a, two blanks, then bcdef.
        emulator.feed("abcdef\x1b[1;2H\x1b[2@");
        QCOMPARE(screenRow(emulator, 0), QStringLiteral("a  bcdef"));
        // DCH 3 at column 2 removes the two blanks and b and pulls the rest left.
        emulator.feed("\x1b[3P");
        QCOMPARE(screenRow(emulator, 0), QStringLiteral("acdef"));
    }

    void resizeRewrapsAndKeepsTheCursor() {
        TerminalEmulator emulator(4, 10);
        // Fifteen characters on 10 columns wrap onto a second row, while CR LF ends a line
        // outright.
        emulator.feed("0123456789abcde\r\nxy");
        QCOMPARE(screenRow(emulator, 0), QStringLiteral("0123456789"));
        QCOMPARE(screenRow(emulator, 1), QStringLiteral("abcde"));

        emulator.resize(4, 20);
        QCOMPARE(emulator.columns(), 20);
        // Widening joins the wrapped rows back into one line, but xy stays separate because it
        // followed a hard line end.
        QCOMPARE(screenRow(emulator, 0), QStringLiteral("0123456789abcde"));
        QCOMPARE(screenRow(emulator, 1), QStringLiteral("xy"));
        QCOMPARE(emulator.cursorRow(), 1);
        QCOMPARE(emulator.cursorColumn(), 2);

        // At 6 columns the long line needs rows of 6, 6 and 3, and xy needs one more: 4 rows on a
        // 2-row screen.
        emulator.resize(2, 6);
        // 0123456789abcde needs three rows of six, xy one more: two go up into the scrollback.
        QCOMPARE(emulator.scrollbackCount(), 2);
        QCOMPARE(emulator.lineText(0), QStringLiteral("012345"));
        QCOMPARE(emulator.lineText(1), QStringLiteral("6789ab"));
        QCOMPARE(screenRow(emulator, 0), QStringLiteral("cde"));
        QCOMPARE(screenRow(emulator, 1), QStringLiteral("xy"));
        QCOMPARE(emulator.cursorRow(), 1);
        QCOMPARE(emulator.cursorColumn(), 2);

        // Typing goes on where the cursor was.
        emulator.feed("z");
        QCOMPARE(screenRow(emulator, 1), QStringLiteral("xyz"));
    }

    void resizeKeepsWideCharactersWhole() {
        TerminalEmulator emulator(3, 10);
        // ab中文 takes 6 cells. At 5 columns ab中 uses 4, and 文 cannot fit in the one left, so it
        // moves to the next row.
        emulator.feed("ab中文");
        emulator.resize(3, 5);
        QCOMPARE(screenRow(emulator, 0), QStringLiteral("ab中"));
        QCOMPARE(screenRow(emulator, 1), QStringLiteral("文"));
    }

    void repeatIsTypingAgain_data() {
        QTest::addColumn<QByteArray>("setup");
        QTest::addColumn<QByteArray>("character");
        const QByteArray text = "abcdefgh\r\nijklmnop\r\nqrst";
        // Mode 69 enables left and right margins, CSI 3;6 s sets them to columns 3 to 6, and CSI
        // 2;3 r sets the top and bottom margins.
        const QByteArray margins = "\x1b[?69h\x1b[3;6s\x1b[2;3r";
        for (const char* mode : {"\x1b[4l", "\x1b[4h"}) {
            const QByteArray setup = text + mode;
            // mode[3] is the final letter of CSI 4 h or CSI 4 l, so insert mode runs the same
            // cases as replace mode.
            const char* name = mode[3] == 'h' ? "insert" : "replace";
            const auto add = [&](const char* where, const QByteArray& more, const char* character) {
                QTest::addRow("%s, %s", name, where) << setup + more << QByteArray(character);
            };
            add("from the start", "\x1b[H", "X");
            add("near the edge", "\x1b[1;7H", "X");
            add("without autowrap", "\x1b[?7l\x1b[2;5H", "X");
            add("inside margins", margins + "\x1b[2;4H", "X");
            add("left of margins", margins + "\x1b[1;1H", "X");
            add("right of margins", margins + "\x1b[2;7H", "X");
            add("below margins", margins + "\x1b[3;4H", "X");
            add("wide", "\x1b[1;2H", "中");
            add("wide at an odd edge", "\x1b[1;4H", "中");
            add("wide inside margins", margins + "\x1b[2;4H", "中");
            add("wide left of margins", margins + "\x1b[1;2H", "中");
            add("wide without autowrap", "\x1b[?7l\x1b[1;3H", "中");
            add("wide inside one column", "\x1b[?69h\x1b[3;3s\x1b[3;3H", "中");
        }
    }

    void repeatIsTypingAgain() {
        // REP gives the screen that typing the character again gives, however large the count.
        QFETCH(QByteArray, setup);
        QFETCH(QByteArray, character);
        // Counts up to 80 go well past the 24 cells of a 3 by 8 screen, covering wrapping,
        // scrolling and the margins.
        for (int count = 1; count <= 80; ++count) {
            // The character is typed once first, because REP repeats the last printed character.
            const QByteArray start = setup + character;
            TerminalEmulator repeated(3, 8);
            // CSI count b is REP; the screen and cursor it leaves must equal those of typing the
            // character count more times.
            repeated.feed(QByteArray(start + "\x1b[" + QByteArray::number(count) + 'b'));
            TerminalEmulator typed(3, 8);
            typed.feed(QByteArray(start + character.repeated(count)));
            for (int row = 0; row < 3; ++row)
                QCOMPARE(screenRow(repeated, row), screenRow(typed, row));
            QCOMPARE(repeated.cursorRow(), typed.cursorRow());
            QCOMPARE(repeated.cursorColumn(), typed.cursorColumn());
        }
    }

    void wideCharactersThroughOneColumn_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("onOneColumn");
        QTest::addColumn<QStringList>("screen");
        // One column cannot show a wide character; widened again, the text is as it was.
        QTest::newRow("kept") << QByteArray("中x\r\nab文") << QByteArray()
                              << QStringList{"中x", "ab文"};
        // What is left of a wide character whose first half was overwritten shows nothing.
        QTest::newRow("first half overwritten")
            << QByteArray("中\x1b[H") << QByteArray("/") << QStringList{"/", ""};
    }

    void wideCharactersThroughOneColumn() {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, onOneColumn);
        QFETCH(QStringList, screen);
        TerminalEmulator emulator(4, 10);
        emulator.feed(before);
        emulator.resize(4, 1);
        emulator.feed(onOneColumn);
        emulator.resize(4, 10);
        for (int row = 0; row < screen.size(); ++row) {
            QCOMPARE(screenRow(emulator, row), screen[row]);
            // Every WideTail cell must directly follow a Wide lead cell.
            for (int column = 0; column < 10; ++column) {
                if (screenCell(emulator, row, column).attrs & CellAttribute::WideTail)
                    QVERIFY(column > 0 &&
                            (screenCell(emulator, row, column - 1).attrs & CellAttribute::Wide));
            }
        }
    }

    void resizeOnTheAlternateScreenKeepsTheMainText() {
        TerminalEmulator emulator(4, 10);
        emulator.feed("hello\r\n\x1b[?1049hfull screen");
        // The shrink happens while the alternate screen is shown; afterwards the cursor must lie
        // inside the new 3 by 8 grid.
        emulator.resize(3, 8);
        QCOMPARE(emulator.rows(), 3);
        QVERIFY(emulator.cursorRow() < 3);
        QVERIFY(emulator.cursorColumn() < 8);
        emulator.feed("\x1b[?1049l");
        // The main screen's text survives that resize and comes back on leaving.
        QCOMPARE(screenRow(emulator, 0), QStringLiteral("hello"));
    }

    void hyperlinks() {
        TerminalEmulator emulator(3, 40);
        // Split over reads, as a pty hands it over.
        emulator.feed("\x1b]8;;https://exa");
        emulator.feed("mple.com/a\x1b\\link\x1b]8;;\x1b\\ plain");
        const TerminalCell& linked = screenCell(emulator, 0, 0);
        QVERIFY(linked.link != 0);
        QCOMPARE(emulator.hyperlink(linked.link), QStringLiteral("https://example.com/a"));
        // All four cells of link share one hyperlink number; the space at column 4 and plain from
        // column 5 have number 0.
        QCOMPARE(screenCell(emulator, 0, 3).link, linked.link);
        QCOMPARE(screenCell(emulator, 0, 5).link, quint16(0));
        QCOMPARE(screenRow(emulator, 0), QStringLiteral("link plain"));
    }

    void hyperlinkNumbersAreReused() {
        // More links than numbers over a long session: those no longer shown give theirs back.
        // Numbers run out at link 65535; the lines on screen then are still kept at the end.
        const int count = 65600;
        TerminalEmulator emulator(3, 20);
        QByteArray text;
        for (int i = 0; i < count; ++i)
            text += "\x1b]8;;https://x.test/" + QByteArray::number(i) + "\x1b\\L\x1b]8;;\x1b\\\r\n";
        emulator.feed(text);
        QCOMPARE(emulator.scrollbackCount(), 500);
        // 65600 lines plus the empty bottom row make 65601 rows. 3 are on screen and 500 in the
        // scrollback, so the oldest kept link is number 65098.
        const int oldest = count + 1 - 3 - 500;
        QCOMPARE(emulator.hyperlink(emulator.line(0).cells[0].link),
                 QStringLiteral("https://x.test/%1").arg(oldest));
        QCOMPARE(emulator.hyperlink(emulator.line(501).cells[0].link),
                 QStringLiteral("https://x.test/%1").arg(count - 1));
        // Text outside the links stays without one when they are renumbered.
        for (int i = 0; i < emulator.lineCount(); ++i)
            QCOMPARE(emulator.line(i).cells[1].link, quint16(0));
    }

    void titleFromOsc() {
        TerminalEmulator emulator;
        QSignalSpy spy(&emulator, &TerminalEmulator::titleChanged);
        // The OSC is split between its two characters and ended by BEL. titleChanged must fire
        // once, for the whole title, and after is printed as text.
        emulator.feed("\x1b]2;标");
        emulator.feed("题\aafter");
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("标题"));
        QCOMPARE(screenRow(emulator, 0), QStringLiteral("after"));
    }

    void unknownStringsAreDropped() {
        TerminalEmulator emulator;
        // An APC, a DCS the emulator does not know and an OSC 52 each run to their terminator, and
        // none of their content reaches the screen.
        emulator.feed("a\x1b_application\x1b\\b\x1bPzz\x1b\\c\x1b]52;c;aGk=\ad");
        QCOMPARE(screenRow(emulator, 0), QStringLiteral("abcd"));
    }

    void bell() {
        TerminalEmulator emulator;
        QSignalSpy spy(&emulator, &TerminalEmulator::bell);
        // The BEL that ends the OSC is a terminator, not a bell, so only the first BEL rings.
        emulator.feed("\a\x1b]0;x\x07");
        QCOMPARE(spy.count(), 1);
    }

    void keysAreEncodedAsXtermDoes_data() {
        QTest::addColumn<int>("key"); // a TerminalKey, or -1 for the character
        QTest::addColumn<int>("character");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QByteArray>("expected");
        using namespace TerminalModifier;
        // -1 in the key column means the row sends the character through sendCharacter instead of
        // a TerminalKey.
        const int none = -1;
        QTest::newRow("a") << none << int('a') << int(None) << QByteArray("a");
        QTest::newRow("alt a") << none << int('a') << int(Alt)
                               << QByteArray("\x1b"
                                             "a");
        QTest::newRow("ctrl c") << none << int('c') << int(Control) << QByteArray("\x03");
        QTest::newRow("中") << none << int(U'中') << int(None) << QByteArray("中");
        QTest::newRow("backspace")
            << int(TerminalKey::Backspace) << 0 << int(None) << QByteArray("\x7f");
        QTest::newRow("up") << int(TerminalKey::Up) << 0 << int(None) << QByteArray("\x1b[A");
        QTest::newRow("shift tab")
            << int(TerminalKey::Tab) << 0 << int(Shift) << QByteArray("\x1b[Z");
        QTest::newRow("f5") << int(TerminalKey::F5) << 0 << int(None) << QByteArray("\x1b[15~");
    }

    void keysAreEncodedAsXtermDoes() {
        QFETCH(int, key);
        QFETCH(int, character);
        QFETCH(int, modifiers);
        QFETCH(QByteArray, expected);
        TerminalEmulator emulator;
        QByteArray sent;
        connect(&emulator, &TerminalEmulator::output,
                [&](const QByteArray& bytes) { sent += bytes; });
        if (key < 0)
            emulator.sendCharacter(char32_t(character), TerminalModifiers(modifiers));
        else
            emulator.sendKey(TerminalKey(key), TerminalModifiers(modifiers));
        QCOMPARE(sent, expected);
    }

    void applicationCursorKeys() {
        TerminalEmulator emulator;
        // DECCKM is a mode change and gives no answer; it switches the Up key from CSI A to SS3 A.
        QCOMPARE(answer(emulator, "\x1b[?1h"), QByteArray());
        QByteArray sent;
        connect(&emulator, &TerminalEmulator::output,
                [&](const QByteArray& bytes) { sent += bytes; });
        emulator.sendKey(TerminalKey::Up, TerminalModifier::None);
        QCOMPARE(sent, QByteArray("\x1bOA"));
    }

    void bracketedPaste() {
        TerminalEmulator emulator;
        QByteArray sent;
        connect(&emulator, &TerminalEmulator::output,
                [&](const QByteArray& bytes) { sent += bytes; });
        emulator.paste(QStringLiteral("one\ntwo\r\n"));
        // Without bracketed paste, LF and CR LF each become a single CR, as the Enter key sends.
        QCOMPARE(sent, QByteArray("one\rtwo\r"));
        sent.clear();
        emulator.feed("\x1b[?2004h");
        // A pasted end marker must not end the bracket early: its ESC goes.
        emulator.paste(QStringLiteral("ls\x1b[201~rm x\n"));
        // In bracketed mode the paste is wrapped in 200~ and 201~. The ESC of the pasted end
        // marker is removed, so it cannot close the bracket early.
        QCOMPARE(sent, QByteArray("\x1b[200~ls[201~rm x\r\x1b[201~"));
    }

    void mouseReports() {
        TerminalEmulator emulator;
        QCOMPARE(emulator.inputModes().mouseTracking, MouseTracking::None);
        // Mode 1000 reports clicks and mode 1006 chooses the SGR encoding.
        emulator.feed("\x1b[?1000h\x1b[?1006h");
        QCOMPARE(emulator.inputModes().mouseTracking, MouseTracking::Click);
        QCOMPARE(emulator.inputModes().mouseEncoding, MouseEncoding::Sgr);
        QByteArray sent;
        connect(&emulator, &TerminalEmulator::output,
                [&](const QByteArray& bytes) { sent += bytes; });
        emulator.mouseMove(2, 4, TerminalModifier::None);
        emulator.mouseButton(1, true, TerminalModifier::None);
        // mouseMove takes a 0-based row and column. SGR reports the button code, then column + 1
        // and row + 1, so row 2, column 4 with the left button, code 0, becomes <0;5;3M.
        QCOMPARE(sent, QByteArray("\x1b[<0;5;3M"));
    }

    void mouseEventsFollowTheModes_data() {
        QTest::addColumn<QByteArray>("modes");
        // Events: "m row col" moves, "p n" presses and "r n" releases button n (1 left,
        // 2 middle, 3 right, 4/5 wheel).
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("clicks: press and release where the pointer is")
            << QByteArray("\x1b[?1000h\x1b[?1006h") << QStringList{"m 2 4", "p 1", "m 2 5", "r 1"}
            << QByteArray("\x1b[<0;5;3M\x1b[<0;6;3m");
        QTest::newRow("drag: motion with the held button")
            << QByteArray("\x1b[?1002h\x1b[?1006h") << QStringList{"p 1", "m 1 1", "r 1", "m 2 2"}
            << QByteArray("\x1b[<0;1;1M\x1b[<32;2;2M\x1b[<0;2;2m");
        QTest::newRow("drag with the right button")
            << QByteArray("\x1b[?1002h\x1b[?1006h") << QStringList{"p 3", "m 0 1", "r 3"}
            << QByteArray("\x1b[<2;1;1M\x1b[<34;2;1M\x1b[<2;2;1m");
        QTest::newRow("any motion")
            << QByteArray("\x1b[?1003h\x1b[?1006h") << QStringList{"m 1 1", "m 1 1", "m 1 2"}
            << QByteArray("\x1b[<35;2;2M\x1b[<35;3;2M");
        QTest::newRow("default encoding") << QByteArray("\x1b[?1000h") << QStringList{"p 3", "r 3"}
                                          << QByteArray("\x1b[M\"!!\x1b[M#!!");
        QTest::newRow("X10 reports presses only")
            << QByteArray("\x1b[?9h") << QStringList{"p 1", "r 1"} << QByteArray("\x1b[M !!");
        QTest::newRow("wheel, never released")
            << QByteArray("\x1b[?1000h\x1b[?1006h") << QStringList{"p 4", "r 4", "p 5"}
            << QByteArray("\x1b[<64;1;1M\x1b[<65;1;1M");
        QTest::newRow("off again")
            << QByteArray("\x1b[?1000h\x1b[?1000l") << QStringList{"p 1", "r 1"} << QByteArray();
        // Disabling any tracking mode turns tracking off, even when a different mode was enabled.
        QTest::newRow("turning off another mode turns tracking off")
            << QByteArray("\x1b[?1003h\x1b[?1000l") << QStringList{"p 1", "m 1 1"} << QByteArray();
        // Disabling the 1015 encoding also drops SGR and goes back to the default encoding.
        QTest::newRow("turning off another encoding goes back to the default")
            << QByteArray("\x1b[?1000h\x1b[?1006h\x1b[?1015l") << QStringList{"p 1"}
            << QByteArray("\x1b[M !!");
    }

    void mouseEventsFollowTheModes() {
        QFETCH(QByteArray, modes);
        QFETCH(QStringList, events);
        QFETCH(QByteArray, expected);
        TerminalEmulator emulator;
        emulator.feed(modes);
        QByteArray sent;
        connect(&emulator, &TerminalEmulator::output,
                [&](const QByteArray& bytes) { sent += bytes; });
        for (const QString& event : events) {
            // Events are "m row col", "p n" or "r n", as described in the data function.
            const QStringList parts = event.split(QLatin1Char(' '));
            if (parts[0] == QLatin1String("m"))
                emulator.mouseMove(parts[1].toInt(), parts[2].toInt(), TerminalModifier::None);
            else
                emulator.mouseButton(parts[1].toInt(), parts[0] == QLatin1String("p"),
                                     TerminalModifier::None);
        }
        QCOMPARE(sent, expected);
    }

    void damageFollowsChanges() {
        TerminalEmulator emulator(5, 10);
        // Discards the damage left by construction so that only the next feed counts.
        emulator.takeDamage();
        emulator.feed("\x1b[3;1Hx");
        TerminalDamage damage = emulator.takeDamage();
        QCOMPARE(damage.firstRow, 0); // the cursor left row 0
        QCOMPARE(damage.lastRow, 2);
        // Damage is given in absolute line numbers, so screen row 2 is firstLineNumber() + 2 while
        // the scrollback is empty.
        QCOMPARE(damage.firstChangedLine, emulator.firstLineNumber() + 2);
        QCOMPARE(damage.lastChangedLine, emulator.firstLineNumber() + 2);
        QVERIFY(emulator.takeDamage().isEmpty());

        // LF on the bottom row scrolls one line into the scrollback.
        emulator.feed("\x1b[5;1H\n");
        damage = emulator.takeDamage();
        QCOMPARE(damage.linesScrolledOff, 1);
        // Lines keep their numbers while scrolling: only the new bottom row changed.
        QCOMPARE(damage.firstChangedLine, emulator.firstLineNumber() + 1 + 4);
    }

    void recordedSession() {
        // ls with colours and hyperlinks, a title, wide text, attributes, then less on the
        // alternate screen, as recorded from a real terminal session at 80x24: what xterm's
        // screen does not show of it (the recording's screen: tst_terminalrecordings).
        const QByteArray session = fixture("recordings/ls-less-title/output.bin");
        // An empty result means the fixture file could not be read.
        QVERIFY(!session.isEmpty());
        TerminalEmulator emulator(24, 80);
        QSignalSpy titles(&emulator, &TerminalEmulator::titleChanged);
        emulator.feed(session);
        QCOMPARE(titles.count(), 1);
        QCOMPARE(emulator.title(), QStringLiteral("标题 title"));
        QVERIFY(!emulator.alternateScreen());
        QCOMPARE(screenRow(emulator, 0), QStringLiteral(" README  'a b.txt'   docs   中文.txt"));
        QCOMPARE(screenCell(emulator, 0, 0).link, quint16(0));
        QCOMPARE(emulator.hyperlink(screenCell(emulator, 0, 1).link),
                 QStringLiteral("file://vm/tmp/engine/recdir/README"));
        QCOMPARE(emulator.hyperlink(screenCell(emulator, 0, 30).link),
                 QStringLiteral("file://vm/tmp/engine/recdir/%e4%b8%ad%e6%96%87.txt"));
        QCOMPARE(screenCell(emulator, 0, 7).link, quint16(0));
        QCOMPARE(screenRow(emulator, 1), QStringLiteral("wide: 中文字符 é"));
        QCOMPARE(screenRow(emulator, 2), QStringLiteral("bold"));
        QVERIFY(screenCell(emulator, 2, 0).attrs & CellAttribute::Bold);
        QCOMPARE(screenCell(emulator, 3, 0).fg, CellColor::indexed(208));
        QVERIFY(screenCell(emulator, 3, 7).attrs & CellAttribute::Dim);
        // less ran on the alternate screen and left nothing on the main one.
        QCOMPARE(screenRow(emulator, 4), QStringLiteral("after less"));
        QCOMPARE(emulator.scrollbackCount(), 0);
    }

    void statusAndSettingRequests() {
        TerminalEmulator emulator;
        // Status report and a setting request (DECRQSS) in a DCS string.
        QCOMPARE(answer(emulator, "\x1b[5n"), QByteArray("\x1b[0n"));
        // DECRQSS for SGR after bold is answered as valid, 1$r, with the pen given as 0;1m.
        QCOMPARE(answer(emulator, "\x1b[1m\x1bP$qm\x1b\\"), QByteArray("\x1bP1$r0;1m\x1b\\"));
    }

    void bellLimiter() {
        BellLimiter limiter;
        // Rings are allowed at least 100 apart: 1050 and 1099 are dropped, and 1100 rings.
        QVERIFY(limiter.ring(1000));
        QVERIFY(!limiter.ring(1050));
        QVERIFY(!limiter.ring(1099));
        QVERIFY(limiter.ring(1100));
        // Dropped bells do not push the next one back.
        QVERIFY(!limiter.ring(1150));
        QVERIFY(limiter.ring(1200));
    }

    void cursorStaysValidOnOutOfRangeRequests() {
        TerminalEmulator emulator(5, 10);
        // CUP 99;99 is clamped to the screen, and ESC 7 saves that clamped cursor. The split keeps
        // 7 out of the hex escape.
        emulator.feed("\x1b[99;99H\x1b"
                      "7");
        emulator.resize(2, 3);
        // The saved position may lie outside the smaller screen, so ESC 8, the text and the moves
        // of 999 must all leave the cursor inside it.
        emulator.feed("\x1b"
                      "8xyz\x1b[999C\x1b[999B");
        QVERIFY(emulator.cursorRow() >= 0 && emulator.cursorRow() < 2);
        QVERIFY(emulator.cursorColumn() >= 0 && emulator.cursorColumn() < 3);
    }
};

KELVO_TEST_MAIN(TerminalEmulatorTest)
#include "tst_terminalemulator.moc"
