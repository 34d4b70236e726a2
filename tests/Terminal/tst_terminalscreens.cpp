// The main and alternate screens, the saved cursors, the scrollback and the resets, over
// whole sequences of program output and window resizes.
#include "EmulatorScreen.h"
#include "KelvoTest.h"

#include "Terminal/TerminalEmulator.h"

using kelvo::test::screenCell;
using kelvo::test::screenRow;

// Qt Test runs each private slot as one test; a slot ending in _data declares the columns and
// named rows that its partner slot reads back with QFETCH, by the same name and type.
class TerminalScreensTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Every row runs in a fresh 24 by 80 emulator and gives the expected top rows and a 0-based
    // cursor. In the first row the cursor column is 4 for "main" plus 4 for "alt1", which is 8,
    // because 47 never moves the cursor.
    void alternateScreens_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QStringList>("screen");
        QTest::addColumn<int>("cursorRow");
        QTest::addColumn<int>("cursorColumn");
        // As xterm: 47 neither clears nor saves; 1047 clears on the way out; 1049 saves the
        // cursor and clears on the way in.
        QTest::newRow("47 keeps the alternate screen's text")
            << QByteArray("main\x1b[?47halt1\x1b[?47l\x1b[?47h") << QStringList{"    alt1"} << 0
            << 8;
        // Re-entering after 1047 shows an empty alternate screen. The cursor is still at column 8,
        // because 1047 neither saves nor restores it.
        QTest::newRow("1047 clears on leaving")
            << QByteArray("main\x1b[?1047halt1\x1b[?1047l\x1b[?1047h") << QStringList{""} << 0 << 8;
        // The cursor saved on entry, at column 4 after "main", comes back on leaving, and the main
        // screen's text was never touched.
        QTest::newRow("1049 restores the cursor")
            << QByteArray("main\x1b[?1049halt1\x1b[?1049l") << QStringList{"main"} << 0 << 4;
        // 1049 clears only on entry, so "alt1" is still on the alternate screen when 47 shows it
        // again. 47 leaves the restored cursor at column 4.
        QTest::newRow("1049 leaves the alternate text for 47")
            << QByteArray("main\x1b[?1049halt1\x1b[?1049l\x1b[?47h") << QStringList{"    alt1"} << 0
            << 4;
        // ESC[2;5H is row 1, column 4 counted from 0. X moves the cursor to column 5 and leaving
        // keeps it there, so Y lands in column 5 of the main screen and the cursor ends at 6.
        QTest::newRow("47 keeps the cursor where it is")
            << QByteArray("ab\x1b[2;5H\x1b[?47hX\x1b[?47lY") << QStringList{"ab", "     Y"} << 1
            << 6;
        // Here leaving restores the cursor saved at column 4, so Y takes that cell and the cursor
        // ends at 5.
        QTest::newRow("1049 puts it back") << QByteArray("ab\x1b[2;5H\x1b[?1049hX\x1b[?1049lY")
                                           << QStringList{"ab", "    Y"} << 1 << 5;
        // 1048 saves and restores the cursor without switching screens. The place saved at row 1,
        // column 2 comes back after ESC[5;5H, so X lands there.
        QTest::newRow("1048 saves and restores")
            << QByteArray("\x1b[2;3H\x1b[?1048h\x1b[5;5H\x1b[?1048lX") << QStringList{"", "  X"}
            << 1 << 3;
        // Leaving with no cursor ever saved restores the home position, so X lands at row 0,
        // column 0.
        QTest::newRow("leaving with nothing saved goes home")
            << QByteArray("\x1b[5;5H\x1b[?1049lX") << QStringList{"X"} << 0 << 1;
        // ESC 7 on the main screen saves row 1, column 1, and ESC 7 on the alternate screen saves
        // row 3, column 3. After 47l, ESC 8 finds the main screen's save, so X lands at column 1.
        QTest::newRow("each screen saves its own cursor") << QByteArray("\x1b[2;2H\x1b"
                                                                        "7\x1b[?47h\x1b[4;4H\x1b"
                                                                        "7\x1b[?47l\x1b"
                                                                        "8X")
                                                          << QStringList{"", " X"} << 1 << 2;
    }

    // Only the rows listed in the data are compared, so a one-row list says nothing about the rows
    // below it.
    void alternateScreens() {
        QFETCH(QByteArray, input);
        QFETCH(QStringList, screen);
        QFETCH(int, cursorRow);
        QFETCH(int, cursorColumn);
        TerminalEmulator emulator(24, 80);
        emulator.feed(input);
        for (int row = 0; row < screen.size(); ++row)
            QCOMPARE(screenRow(emulator, row), screen[row]);
        QCOMPARE(emulator.cursorRow(), cursorRow);
        QCOMPARE(emulator.cursorColumn(), cursorColumn);
    }

    // ESC[1;30;40m sets bold and black on black, and ESC[3;3H moves away. Restoring with nothing
    // saved goes home, so X lands at row 0, column 0 with no attribute left.
    void restoringANeverSavedCursorGivesTheDefaultPen() {
        // Without a saved cursor the text after ESC 8 is plain, not black on black.
        TerminalEmulator emulator(5, 20);
        emulator.feed("\x1b[1;30;40m\x1b[3;3H\x1b"
                      "8X");
        QCOMPARE(screenRow(emulator, 0), QStringLiteral("X"));
        QCOMPARE(screenCell(emulator, 0, 0).fg, CellColor::Default);
        QCOMPARE(screenCell(emulator, 0, 0).bg, CellColor::Default);
        QCOMPARE(int(screenCell(emulator, 0, 0).attrs), 0);
    }

    // SGR 2, 4, 35 and 46 give dim, underline, indexed foreground 5 and background 6. ESC 7 saves
    // them with the home position and ESC[0m clears the pen before x. ESC 8 restores both, so y
    // overwrites x at row 0, column 0 with the saved pen.
    void savedCursorKeepsTheWholePen() {
        TerminalEmulator emulator(5, 20);
        emulator.feed("\x1b[2;4;35;46m\x1b"
                      "7\x1b[0mx\x1b"
                      "8y");
        const TerminalCell& y = screenCell(emulator, 0, 0);
        QCOMPARE(y.ch, U'y');
        QCOMPARE(int(y.attrs), int(CellAttribute::Dim | CellAttribute::Underline));
        QCOMPARE(y.fg, CellColor::indexed(5));
        QCOMPARE(y.bg, CellColor::indexed(6));
    }

    // The feed sets margins 2 to 4, origin mode, insert mode, a hidden cursor, bold red and the
    // line drawing set. It then moves to 3;3 inside the margins, which is row 3 counted from 0,
    // before the soft reset CSI ! p.
    void softResetKeepsTheScreen() {
        TerminalEmulator emulator(5, 20);
        emulator.feed("text\x1b[2;4r\x1b[?6h\x1b[4h\x1b[?25l\x1b[1;31m\x1b(0\x1b[3;3H\x1b[!p");
        QCOMPARE(screenRow(emulator, 0), QStringLiteral("text"));
        QVERIFY(emulator.cursorVisible());
        // The cursor stays; origin mode, margins, insert mode, pen and charset are reset.
        QCOMPARE(emulator.cursorRow(), 3);
        // With origin mode off, ESC[H goes to the true top left. q comes out as a plain q, not
        // line drawing, and it replaces the t instead of being inserted before it.
        emulator.feed("\x1b[Hq");
        QCOMPARE(screenRow(emulator, 0), QStringLiteral("qext"));
        QCOMPARE(screenCell(emulator, 0, 0).fg, CellColor::Default);
        // Row 4 lay outside the old margins. A line feed there that scrolls the top row away shows
        // the margins now span the whole screen.
        emulator.feed("\x1b[5;1H\n");
        QCOMPARE(screenRow(emulator, 0), QString()); // the whole screen scrolled
    }

    // Before the full reset ESC c, the feed leaves text on both screens, sets palette entry 1
    // through OSC 4 and turns bracketed paste on. The checks below find each of these undone.
    void fullResetClearsBothScreens() {
        TerminalEmulator emulator(5, 20);
        emulator.feed("main\x1b[?1049halt\x1b]4;1;#ffffff\a\x1b[?2004h\x1b"
                      "c");
        QVERIFY(!emulator.alternateScreen());
        QCOMPARE(screenRow(emulator, 0), QString());
        QCOMPARE(emulator.palette().indexed(1), emulator.themePalette().indexed(1));
        QVERIFY(!emulator.inputModes().bracketedPaste);
        // 47 neither clears nor saves, so showing the alternate screen again reveals whether the
        // reset erased "alt" as well.
        emulator.feed("\x1b[?47h");
        QCOMPARE(screenRow(emulator, 0), QString());
    }

    void clearScrollback() {
        TerminalEmulator emulator(3, 10);
        // Five lines in three rows push "1" and "2" into the scrollback.
        emulator.feed("1\r\n2\r\n3\r\n4\r\n5");
        QCOMPARE(emulator.scrollbackCount(), 2);
        // Draining the damage first means the damage read after ESC[3J comes from that erase
        // alone.
        emulator.takeDamage();
        emulator.feed("\x1b[3J");
        QCOMPARE(emulator.scrollbackCount(), 0);
        QVERIFY(emulator.takeDamage().everything);
        // The screen itself stays.
        QCOMPARE(screenRow(emulator, 2), QStringLiteral("5"));
    }

    void resizeAfterClearKeepsOldOutputAway() {
        TerminalEmulator emulator(5, 20);
        for (int i = 0; i < 30; ++i)
            emulator.feed(QByteArray("old output " + QByteArray::number(i) + "\r\n"));
        // What `clear` sends, then a prompt.
        emulator.feed("\x1b[H\x1b[2J\x1b[3J$ ");
        // ESC[3J emptied the scrollback, so growing to ten rows has nothing to pull down from
        // above. The prompt stays on row 0 with the cursor at column 2 after "$ ", and the
        // trailing blank does not show in the row text.
        emulator.resize(10, 30);
        QCOMPARE(emulator.scrollbackCount(), 0);
        QCOMPARE(screenRow(emulator, 0), QStringLiteral("$"));
        QCOMPARE(emulator.cursorRow(), 0);
        QCOMPARE(emulator.cursorColumn(), 2);
        emulator.resize(4, 10);
        QCOMPARE(screenRow(emulator, 0), QStringLiteral("$"));
    }

    void resizeAfterAClearKeepsTheHistoryAboveTheScreen_data() {
        QTest::addColumn<QByteArray>("clear");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("columns");
        // What a shell's clear-screen sends, after 40 lines in 24 rows of 80 columns.
        const QByteArray erase = "\x1b[H\x1b[2J";
        QTest::newRow("same height, narrower") << erase << 24 << 60;
        QTest::newRow("same height, wider") << erase << 24 << 100;
        QTest::newRow("taller") << erase << 30 << 80;
        QTest::newRow("shorter") << erase << 20 << 80;
        // ED 0 from the top left erases the same rows as ED 2, and it must leave the history the
        // same way.
        QTest::newRow("erasing below from the top left corner, taller")
            << QByteArray("\x1b[H\x1b[J") << 30 << 80;
    }

    void resizeAfterAClearKeepsTheHistoryAboveTheScreen() {
        QFETCH(QByteArray, clear);
        QFETCH(int, rows);
        QFETCH(int, columns);
        TerminalEmulator emulator(24, 80);
        for (int i = 1; i <= 40; ++i)
            emulator.feed(QByteArray("line " + QByteArray::number(i) + "\r\n"));
        emulator.feed(QByteArray(clear + "$ "));
        emulator.resize(rows, columns);
        QCOMPARE(screenRow(emulator, 0), QStringLiteral("$"));
        for (int row = 1; row < rows; ++row)
            QCOMPARE(screenRow(emulator, row), QString());
        QCOMPARE(emulator.cursorRow(), 0);
        QCOMPARE(emulator.cursorColumn(), 2);
        QCOMPARE(emulator.scrollbackCount(), 17);
        for (int i = 0; i < 17; ++i)
            QCOMPARE(emulator.lineText(i), QStringLiteral("line %1").arg(i + 1));
    }

    void linesScrolledOffAfterAClearComeBackOnATallerScreen() {
        TerminalEmulator emulator(4, 20);
        // In four rows, "old 1" scrolls off before the erase.
        emulator.feed("old 1\r\nold 2\r\nold 3\r\nold 4\r\nold 5\x1b[H\x1b[2J");
        // "new 5" pushes "new 1" off too, so before the resize the scrollback holds "old 1" and
        // "new 1".
        emulator.feed("new 1\r\nnew 2\r\nnew 3\r\nnew 4\r\nnew 5");
        // The two extra rows bring "new 1" back to row 0, while "old 1", from before the erase,
        // stays in the scrollback.
        emulator.resize(6, 20);
        QCOMPARE(screenRow(emulator, 0), QStringLiteral("new 1"));
        QCOMPARE(screenRow(emulator, 4), QStringLiteral("new 5"));
        // The erase wrote nothing into the scrollback: only "old 1" had scrolled off.
        QCOMPARE(emulator.scrollbackCount(), 1);
        QCOMPARE(emulator.lineText(0), QStringLiteral("old 1"));
    }

    void resizeJoinsARowThatAWideCharacterEndedEarly_data() {
        QTest::addColumn<int>("columns");
        QTest::addColumn<QStringList>("screen");
        // At 11 columns the 9 narrow characters plus the two cells of 中 fit on one row. At 8
        // columns the line splits into eight characters and then i with 中.
        QTest::newRow("widened by one") << 11 << QStringList{"abcdefghi中", ""};
        QTest::newRow("widened by more") << 20 << QStringList{"abcdefghi中", ""};
        QTest::newRow("narrowed") << 8 << QStringList{"abcdefgh", "i中", ""};
    }

    void resizeJoinsARowThatAWideCharacterEndedEarly() {
        QFETCH(int, columns);
        QFETCH(QStringList, screen);
        TerminalEmulator emulator(3, 10);
        // 中 has no room in the last column and starts the next row.
        emulator.feed("abcdefghi中");
        QCOMPARE(screenRow(emulator, 0), QStringLiteral("abcdefghi"));
        QCOMPARE(screenRow(emulator, 1), QStringLiteral("中"));
        emulator.resize(3, columns);
        for (int row = 0; row < screen.size(); ++row)
            QCOMPARE(screenRow(emulator, row), screen[row]);
    }

    void savedCursorFollowsReflow() {
        // A full-screen program runs on the alternate screen while the window narrows: the
        // prompt it returns to is where the main screen's text went.
        TerminalEmulator emulator(5, 10);
        // Sixteen characters wrap into two rows of ten, so after CR LF the prompt "$ " is on row
        // 2, column 2. Entering 1049 saves the cursor there.
        emulator.feed("0123456789abcdef\r\n$ ");
        QCOMPARE(emulator.cursorRow(), 2);
        emulator.feed("\x1b[?1049hfull screen");
        // Widening while the alternate screen is shown reflows the main screen's text onto one row
        // of 16, and the saved cursor moves up to row 1 with it.
        emulator.resize(5, 20);
        emulator.feed("\x1b[?1049lx");
        QCOMPARE(screenRow(emulator, 0), QStringLiteral("0123456789abcdef"));
        QCOMPARE(screenRow(emulator, 1), QStringLiteral("$ x"));
        QCOMPARE(emulator.cursorRow(), 1);
        QCOMPARE(emulator.cursorColumn(), 3);
    }

    void savedCursorFollowsReflowOnTheMainScreen() {
        TerminalEmulator emulator(5, 10);
        // The cursor is saved after "f", at row 1, column 6, because the 16 characters wrap at ten
        // columns.
        emulator.feed("0123456789abcdef\x1b"
                      "7\r\nnext");
        // At five columns the text takes rows 0 to 3 with f alone on row 3, so the saved column
        // becomes 1.
        emulator.resize(5, 5);
        // abcdef wrapped in two: the saved place after "f" moved to the row of "f".
        emulator.feed("\x1b"
                      "8X");
        QCOMPARE(screenRow(emulator, 3), QStringLiteral("fX"));
    }

    void resizeWhileAWrapIsDue_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<QStringList>("screen");
        QTest::addColumn<int>("cursorRow");
        QTest::addColumn<int>("cursorColumn");
        // The screen starts at 3 by 10; ten characters fill its first row and wait to wrap.
        const QByteArray full = "0123456789";
        QTest::newRow("taller") << full << 5 << 10 << QByteArray("X")
                                << QStringList{"0123456789", "X"} << 1 << 1;
        QTest::newRow("shorter") << full << 2 << 10 << QByteArray("X")
                                 << QStringList{"0123456789", "X"} << 1 << 1;
        // At 15 columns there is room after the 9, so the due wrap is dropped. X goes at column
        // 10, leaving the cursor at 11.
        QTest::newRow("wider") << full << 3 << 15 << QByteArray("X")
                               << QStringList{"0123456789X", ""} << 0 << 11;
        // At four columns the line reflows into 0123, 4567 and 89. The cursor follows to row 2,
        // column 2, just after the 9, where X lands.
        QTest::newRow("narrower") << full << 3 << 4 << QByteArray("X")
                                  << QStringList{"0123", "4567", "89X"} << 2 << 3;
        // At five columns the 9 ends exactly at the edge of row 1, so the wrap is still due and X
        // starts row 2.
        QTest::newRow("narrower, ending at the edge")
            << full << 4 << 5 << QByteArray("X") << QStringList{"01234", "56789", "X"} << 2 << 1;
        // The due wrap and the CR LF together advance only one row, so X still lands on row 2.
        QTest::newRow("at the edge, then a line end")
            << full << 4 << 5 << QByteArray("\r\nX") << QStringList{"01234", "56789", "X"} << 2
            << 1;
        // At twelve columns the cursor sits at column 10, past the text, so erasing to the end of
        // the line removes nothing.
        QTest::newRow("erasing the line after it")
            << full << 3 << 12 << QByteArray("\x1b[K") << QStringList{full} << 0 << 10;
        // The cursor was saved while the wrap was due. It is restored just after the 9 on the
        // wider row, so X goes at column 10.
        QTest::newRow("the saved cursor") << full + "\x1b"
                                                    "7\r\n"
                                          << 3 << 15
                                          << QByteArray("\x1b"
                                                        "8X")
                                          << QStringList{"0123456789X", ""} << 0 << 11;
        // The alternate screen keeps its text as it was, yet X still follows the 9 at 15 columns.
        QTest::newRow("alternate screen, wider")
            << "\x1b[?1049h" + full << 3 << 15 << QByteArray("X") << QStringList{"0123456789X"} << 0
            << 11;
        // At four columns the alternate screen is cut to 0123 and the cursor is held in the last
        // column. X overwrites the 3 and the cursor stays at column 3.
        QTest::newRow("alternate screen, cut off")
            << "\x1b[?1049h" + full << 3 << 4 << QByteArray("X") << QStringList{"012X"} << 0 << 3;
    }

    void resizeWhileAWrapIsDue() {
        // The character written last stays; the next one goes after it.
        QFETCH(QByteArray, before);
        QFETCH(int, rows);
        QFETCH(int, columns);
        QFETCH(QByteArray, after);
        QFETCH(QStringList, screen);
        QFETCH(int, cursorRow);
        QFETCH(int, cursorColumn);
        TerminalEmulator emulator(3, 10);
        emulator.feed(before);
        emulator.resize(rows, columns);
        emulator.feed(after);
        for (int row = 0; row < screen.size(); ++row)
            QCOMPARE(screenRow(emulator, row), screen[row]);
        QCOMPARE(emulator.cursorRow(), cursorRow);
        QCOMPARE(emulator.cursorColumn(), cursorColumn);
    }

    void lineFeedRightAfterAResize_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QList<int>>("widths");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<QStringList>("screen");
        // A program writes line after line; the window changes width between the carriage
        // return and the line feed. Each line stays whole and the next one starts a row.
        const QByteArray next = "\nnext";
        // At five columns 0123456789 takes two rows, so the LF must go below 56789, not below
        // 01234.
        QTest::newRow("narrower") << QByteArray("0123456789\r") << QList<int>{5} << next
                                  << QStringList{"01234", "56789", "next"};
        QTest::newRow("narrower in two steps") << QByteArray("0123456789\r") << QList<int>{7, 5}
                                               << next << QStringList{"01234", "56789", "next"};
        // Starting on the last of four rows, the reflowed line has no row below it. The LF
        // scrolls, leaving row 0 blank, 01234 and 56789 on rows 1 and 2, and next on row 3.
        QTest::newRow("narrower, at the bottom")
            << QByteArray("\x1b[4;1H0123456789\r") << QList<int>{5} << next
            << QStringList{"", "01234", "56789", "next"};
        // In ten columns the 13 characters wrap as 0123456789 and abc. At 15 columns they rejoin
        // on row 0, so next comes on row 1, not row 2.
        QTest::newRow("wider") << QByteArray("0123456789abc\r") << QList<int>{15} << next
                               << QStringList{"0123456789abc", "next"};
        QTest::newRow("wider in two steps") << QByteArray("0123456789abc\r") << QList<int>{12, 15}
                                            << next << QStringList{"0123456789abc", "next"};
        // Without the CR before the resize, the cursor after abc follows the joined row to column
        // 13, and CR LF then moves it to row 1.
        QTest::newRow("carriage return after the resize")
            << QByteArray("0123456789abc") << QList<int>{15} << QByteArray("\r\nnext")
            << QStringList{"0123456789abc", "next"};
        // The alternate screen is cut instead of reflowed, so only 01234 stays and next goes
        // straight below it.
        QTest::newRow("alternate screen") << QByteArray("\x1b[?1049h0123456789\r") << QList<int>{5}
                                          << next << QStringList{"01234", "next"};
    }

    void lineFeedRightAfterAResize() {
        QFETCH(QByteArray, before);
        QFETCH(QList<int>, widths);
        QFETCH(QByteArray, after);
        QFETCH(QStringList, screen);
        TerminalEmulator emulator(4, 10);
        emulator.feed(before);
        for (int width : widths)
            emulator.resize(4, width);
        emulator.feed(after);
        for (int row = 0; row < screen.size(); ++row)
            QCOMPARE(screenRow(emulator, row), screen[row]);
        // Widened again, no line has run into another.
        emulator.resize(4, 20);
        // Each line up to lineCount may contain next only as the whole line; any other line
        // holding it would mean the LF was lost and the line was joined onto the digits.
        for (int index = 0; index < emulator.lineCount(); ++index)
            QVERIFY(!emulator.lineText(index).contains(QStringLiteral("next")) ||
                    emulator.lineText(index) == QStringLiteral("next"));
    }

    void resizeKeepsTheCursorOnScreenWhenTheSavedOneFallsOff() {
        TerminalEmulator emulator(10, 10);
        // ESC 7 saves the home position, then "bottom" is written on row 9. Shrinking to three
        // rows keeps the cursor's row on screen while the saved row can fall off the top, and
        // restoring must still land within the three rows.
        emulator.feed("\x1b"
                      "7\x1b[10;1Hbottom");
        emulator.resize(3, 10);
        QCOMPARE(screenRow(emulator, emulator.cursorRow()), QStringLiteral("bottom"));
        emulator.feed("\x1b"
                      "8X");
        QVERIFY(emulator.cursorRow() < 3);
    }
};

KELVO_TEST_MAIN(TerminalScreensTest)
#include "tst_terminalscreens.moc"
