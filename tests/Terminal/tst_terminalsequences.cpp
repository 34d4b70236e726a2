// Byte scripts against the screen: each row feeds a program's output to a fresh emulator and
// checks the text of the top rows and the cursor (1-based, as a program would be told it).
// The expected screens are what xterm shows for the same bytes.
#include "EmulatorScreen.h"
#include "KelvoTest.h"

#include "Terminal/TerminalEmulator.h"

using kelvo::test::screenRow;

// Every row feeds its bytes to a fresh emulator of the given size and compares only the rows
// listed, so an empty list checks just the cursor.
class TerminalSequencesTest : public QObject {
    Q_OBJECT

    static QByteArray times(int count, const char* text) {
        // times(80, "a") fills one 80-column row exactly.
        return QByteArray(text).repeated(count);
    }

    // Pushes one row in the column order that screen_data declares. The size defaults to 80
    // columns by 24 rows, and both cursor values are 1-based.
    static void addRow(const char* name, const QByteArray& input, const QStringList& screen,
                       int cursorRow, int cursorColumn, QSize size = QSize(80, 24)) {
        QTest::newRow(name) << input << size << screen << cursorRow << cursorColumn;
    }

private Q_SLOTS:
    void screen_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QSize>("size"); // columns x rows
        QTest::addColumn<QStringList>("screen");
        QTest::addColumn<int>("cursorRow");
        QTest::addColumn<int>("cursorColumn");
        const QByteArray full = times(80, "a");
        const QString fullRow = QString(80, QLatin1Char('a'));
        // lastX is the row after the wait ended and X replaced the last a in column 80 instead of
        // wrapping.
        const QString lastX = QString(79, QLatin1Char('a')) + QLatin1Char('X');

        // The last column: the cursor waits there until the next character wraps.
        addRow("wrap waits in the last column", full, {fullRow, ""}, 1, 80);
        // The waiting wrap happens on the next printable character, so X is on row 2 with the
        // cursor after it at column 2.
        addRow("the next character wraps", full + "X", {fullRow, "X"}, 2, 2);
        // Backspace ends the wait and moves to column 79, so X overwrites that a and the cursor is
        // back at column 80.
        addRow("backspace after the last column", full + "\bX",
               {QString(78, QLatin1Char('a')) + "Xa", ""}, 1, 80);
        // Erasing at column 80 clears the last a and ends the wait, so X goes in column 80 without
        // wrapping.
        addRow("erase in line ends the wait", full + "\x1b[KX", {lastX, ""}, 1, 80);
        addRow("erase in display ends the wait", full + "\x1b[JX", {lastX, ""}, 1, 80);
        addRow("delete character ends the wait", full + "\x1b[PX", {lastX, ""}, 1, 80);
        addRow("erase character ends the wait", full + "\x1b[XX", {lastX, ""}, 1, 80);
        addRow("insert character ends the wait", full + "\x1b[@X", {lastX, ""}, 1, 80);
        addRow("SGR keeps the wait", full + "\x1b[1mX", {fullRow, "X"}, 2, 2);
        // A line feed keeps column 80, moves to row 2 and ends the wait, so X lands under the last
        // a.
        addRow("line feed ends the wait", full + "\nX", {fullRow, QString(79, ' ') + "X"}, 2, 80);
        // Saving and restoring the cursor carries the due wrap with it.
        addRow("restored cursor keeps the wait",
               full + "\x1b"
                      "7\x1b"
                      "8X",
               {fullRow, "X"}, 2, 2);
        // With autowrap off, X, Y and Z each overwrite column 80, leaving Z.
        addRow("no autowrap: the last column is overwritten", "\x1b[?7l" + full + "XYZ",
               {QString(79, 'a') + "Z", ""}, 1, 80);
        // Turning autowrap off and on again leaves the due wrap in place, while turning it off
        // alone, in the row after, ends it.
        addRow("autowrap turned on again wraps what waits", full + "\x1b[?7l\x1b[?7hX",
               {fullRow, "X"}, 2, 2);
        addRow("autowrap turned off keeps the last column", full + "\x1b[?7lX", {lastX, ""}, 1, 80);
        addRow("a tab in the last column keeps the wait", full + "\tX", {fullRow, "X"}, 2, 2);
        addRow("forward ends the wait", full + "\x1b[CX", {lastX, ""}, 1, 80);
        // A move to 1;80, where the cursor already is, still ends the wait.
        addRow("a move to the same place ends the wait", full + "\x1b[1;80HX", {lastX, ""}, 1, 80);
        // The soft reset turns autowrap back on, so b wraps to row 2 and the cursor ends at column
        // 3.
        addRow("soft reset turns autowrap back on", "\x1b[?7l\x1b[!p" + full + "bc",
               {fullRow, "bc"}, 2, 3);
        // Autowrap is not part of the saved cursor: restoring one keeps the current setting.
        addRow("leaving the alternate screen keeps autowrap on",
               "\x1b[?7l\x1b[?1049h\x1b[?7h\x1b[?1049l\x1b[1;79Habcd",
               {QString(78, ' ') + "ab", "cd"}, 2, 3);
        // Autowrap was on when saved but is off at the restore, and it stays off. From column 79,
        // a and b fill the row, then c and d each overwrite column 80.
        addRow("restoring the cursor keeps autowrap off",
               "\x1b[?7h\x1b"
               "7\x1b[?7l\x1b"
               "8\x1b[1;79Habcd",
               {QString(78, ' ') + "ad", ""}, 1, 80);

        // The combining mark, U+0301 in UTF-8, joins the a in column 80 without wrapping, and only
        // X wraps.
        addRow("a mark joins the character in the last column", full + "\xcc\x81X",
               {QString(79, 'a') + "a\u0301", "X"}, 2, 2);
        addRow("a mark joins a wide character in the last column", times(78, "a") + "中\xcc\x81X",
               {QString(78, 'a') + "中\u0301", "X"}, 2, 2);

        // Wide characters at the edge.
        addRow("wide character ending in the last column", times(78, "a") + "中",
               {QString(78, 'a') + "中", ""}, 1, 80);
        // Column 80 has only one cell left, so 中 moves whole to columns 1 and 2 of row 2. X
        // follows at 3 and the cursor ends at 4.
        addRow("wide character wraps whole", times(79, "a") + "中X", {QString(79, 'a'), "中X"}, 2,
               4);
        // With autowrap off, 中 cannot fit in the one cell and is dropped, so X goes in column 80.
        addRow("no autowrap keeps a wide character off the next row",
               "\x1b[?7l" + times(79, "a") + "中X", {QString(79, 'a') + "X", ""}, 1, 80);

        // REP repeats only a character printed right before it.
        addRow("repeat", "ab\x1b[3b", {"abbbb"}, 1, 6);
        // An a plus 12 repeats makes 13 a's: 10 on row 1 and 3 on row 2, with the cursor at column
        // 4.
        addRow("repeat wraps at the margin", "a\x1b[12b", {"aaaaaaaaaa", "aaa"}, 2, 4,
               QSize(10, 3));
        // The second REP follows a REP, not a printed character, so it adds nothing: 1 + 2 a's.
        addRow("repeat twice", "a\x1b[2b\x1b[2b", {"aaa"}, 1, 4);
        addRow("repeat after a carriage return", "ab\r\x1b[3b", {"ab"}, 1, 1);
        addRow("repeat after a cursor move", "ab\x1b[2;1H\x1b[3b", {"ab", ""}, 2, 1);
        addRow("repeat after SGR", "a\x1b[1m\x1b[2b", {"a"}, 1, 2);
        addRow("repeat after OSC", "a\x1b]2;t\a\x1b[2b", {"a"}, 1, 2);
        // After a base with a mark, REP repeats the base alone: x with its mark, then two plain x.
        addRow("repeat after a combining mark", "x\xcc\x81\x1b[2b", {"x\u0301xx"}, 1, 4);
        // The mark at column 1 has no base and is not printed, so REP has nothing to repeat.
        addRow("repeat after a mark with nothing to join", "x\r\n\xcc\x81\x1b[b", {"x", ""}, 2, 1);
        addRow("repeat before anything", "\x1b[bok", {"ok"}, 1, 3);
        // Three wide characters take six columns, leaving the cursor at 7.
        addRow("repeat a wide character", "中\x1b[2b", {"中中中"}, 1, 7);
        addRow("repeat line drawing", "\x1b(0q\x1b[3b\x1b(B", {"────"}, 1, 5);
        // The 65536 a's fill 6553 rows of ten plus six cells. The rows scroll, so the last row
        // shows 6 a's and the cursor ends at column 7.
        addRow("repeat a huge count", "a\x1b[65535b", {"aaaaaaaaaa", "aaaaaaaaaa", "aaaaaa"}, 3, 7,
               QSize(10, 3));

        // Left and right margins (DECLRMM, DECSLRM).
        addRow("text wraps at the right margin", "\x1b[?69h\x1b[5;10s\x1b[1;5Habcdefghij",
               {"    abcdef", "    ghij"}, 2, 9);
        // Text starting left of the margins still wraps at column 10 and continues from column 5,
        // so klmnop fills columns 5 to 10.
        addRow("text left of the margins wraps there too", "\x1b[?69h\x1b[5;10sabcdefghijklmnop",
               {"abcdefghij", "    klmnop"}, 2, 10);
        // At column 12, right of the margins, inserting and deleting characters leave the row
        // unchanged.
        addRow("insert characters outside the margins",
               "\x1b[?69h\x1b[5;10sabcdefghijklmnop\x1b[1;12H\x1b[2@", {"abcdefghij", "    klmnop"},
               1, 12);
        addRow("delete characters outside the margins",
               "\x1b[?69h\x1b[5;10sabcdefghijklmnop\x1b[1;12H\x1b[2P", {"abcdefghij", "    klmnop"},
               1, 12);
        // Inserting 2 at column 6 shifts fgh right within the margins. i and j fall past column
        // 10, and klmnop, outside the margins, stays put.
        addRow("insert characters inside the margins",
               "abcdefghijklmnop\x1b[?69h\x1b[5;10s\x1b[1;6H\x1b[2@", {"abcde  fghklmnop"}, 1, 6);
        // Deleting 2 at column 6 pulls hij left and blanks columns 9 and 10.
        addRow("delete characters inside the margins",
               "abcdefghijklmnop\x1b[?69h\x1b[5;10s\x1b[1;6H\x1b[2P", {"abcdehij  klmnop"}, 1, 6);
        // Insert mode writes over the text left of the left margin, one character at a time.
        const QByteArray insertWithMargins = "abcdefgh\r\nijklmnop\x1b[?69h\x1b[3;6s\x1b[4h";
        // X at column 2, left of the margin, overwrites j instead of shifting the row.
        addRow("insert mode left of the margins", insertWithMargins + "\x1b[2;2HX",
               {"abcdefgh", "iXklmnop"}, 2, 3, QSize(8, 3));
        // 中 starts left of the margin, so it overwrites b and c without shifting def.
        addRow("insert mode from left of the margins into them", insertWithMargins + "\x1b[1;2H中",
               {"a中defgh", "ijklmnop"}, 1, 4, QSize(8, 3));
        // X overwrites a and the first repeat overwrites b. The second repeat, at column 3 inside
        // the margins, is inserted, so cde shift right and f drops past column 6.
        addRow("repeat in insert mode into the margins", insertWithMargins + "\x1b[HX\x1b[2b",
               {"XXXcdegh", "ijklmnop"}, 1, 4, QSize(8, 3));
        addRow("repeat a wide character in insert mode into the margins",
               insertWithMargins + "\x1b[H中\x1b[2b", {"中中中gh", "ijklmnop"}, 1, 6, QSize(8, 3));
        // IL inside margins 3 to 6 moves the cursor to the left margin and shifts only columns 3
        // to 6 down. X lands at column 3, and row 3 receives cdef.
        addRow("insert line goes to the left margin",
               "abcdefgh\r\nabcdefgh\x1b[?69h\x1b[3;6s\x1b[1;4H\x1b[LX",
               {"abX   gh", "abcdefgh", "  cdef"}, 1, 4);
        // DL pulls 3456 up into columns 3 to 6 of row 1, blanks them on row 2 and moves the cursor
        // to column 3.
        addRow("delete line inside the margins",
               "abcdefgh\r\n12345678\x1b[?69h\x1b[3;6s\x1b[1;4H\x1b[M", {"ab3456gh", "12    78"}, 1,
               3);
        addRow("forward stops at the right margin", "\x1b[?69h\x1b[5;10s\x1b[1;7H\x1b[99CX",
               {"         X"}, 1, 10);
        // From column 12, past the right margin, CUF runs on to the screen edge at 80.
        addRow("forward beyond the right margin goes on", "\x1b[?69h\x1b[5;10s\x1b[1;12H\x1b[99CX",
               {QString(79, ' ') + "X"}, 1, 80);
        addRow("back left of the left margin", "\x1b[?69h\x1b[5;10s\x1b[1;3H\x1b[99DX", {"X"}, 1,
               2);
        // A carriage return left of the left margin goes to column 1, not to the margin.
        addRow("carriage return left of the left margin", "\x1b[?69h\x1b[5;10s\x1b[1;3H\rX", {"X"},
               1, 2);
        addRow("margins off again", "\x1b[?69h\x1b[5;10s\x1b[?69l\x1b[1;7H\x1b[99CX",
               {QString(79, ' ') + "X"}, 1, 80);
        // SU with margins 2 to 4 scrolls only those columns up, leaving a, ef, 1 and 56 in place.
        addRow("scroll up inside the margins", "abcdef\r\n123456\x1b[?69h\x1b[2;4s\x1b[S",
               {"a234ef", "1   56"}, 1, 1);
        // SL shifts columns 2 to 4 left by one on every row and blanks column 4. SR, in the next
        // row, shifts them right and blanks column 2.
        addRow("scroll left", "abcdef\r\n123456\x1b[?69h\x1b[2;4s\x1b[1;3H\x1b[ @",
               {"acd ef", "134 56"}, 1, 3);
        addRow("scroll right", "abcdef\r\n123456\x1b[?69h\x1b[2;4s\x1b[1;3H\x1b[ A",
               {"a bcef", "1 2356"}, 1, 3);
        // With the cursor at column 1, outside the margins, SL does nothing.
        addRow("scroll left with the cursor outside the margins", "abcdef\x1b[?69h\x1b[2;4s\x1b[ @",
               {"abcdef"}, 1, 1);
        // DECIC inserts a blank column at column 3 on every row, not only on the cursor's row.
        addRow("insert column", "abcdef\r\n123456\x1b[2;3H\x1b['}", {"ab cdef", "12 3456"}, 2, 3);
        addRow("delete column", "abcdef\r\n123456\x1b[2;3H\x1b['~", {"abdef", "12456"}, 2, 3);
        // DECBI at the left margin scrolls columns 2 to 4 right instead of moving the cursor, so
        // bcd becomes a blank, b and c.
        addRow("back index at the left margin",
               "abcdef\x1b[?69h\x1b[2;4s\x1b[1;2H\x1b"
               "6",
               {"a bcef"}, 1, 2);
        addRow("forward index at the right margin",
               "abcdef\x1b[?69h\x1b[2;4s\x1b[1;4H\x1b"
               "9",
               {"acd ef"}, 1, 4);
        addRow("CSI s saves the cursor without margins", "\x1b[2;3H\x1b[s\x1b[5;5H\x1b[uX",
               {"", "  X"}, 2, 4);
        // With DECLRMM on, CSI 3;5 s sets margins instead of saving. CSI u then restores a cursor
        // that was never saved, and X goes home.
        addRow("CSI s sets margins with them", "\x1b[?69h\x1b[2;3H\x1b[3;5s\x1b[uX", {"X"}, 1, 2);
        // After the soft reset, CSI 2;4 s saves the cursor rather than setting margins, so abc
        // prints from column 3 without wrapping at 4.
        addRow("soft reset turns the margins mode off, so CSI s saves the cursor",
               "\x1b[?69h\x1b[!p\x1b[2;4s\x1b[3;3Habc", {"", "", "  abc"}, 3, 6);
        // Two back tabs from column 7 pass the left margin at 5 and stop at column 1.
        addRow("a backward tab crosses the left margin", "\x1b[?69h\x1b[5;30s\x1b[9;7H\x1b[2Z", {},
               9, 1);
        // The cursor is at column 6, right of margins 2 to 5, on the bottom margin row. NEL goes
        // to the left margin, column 2, without scrolling, so x stays on row 5.
        addRow("next line right of the margins scrolls nothing",
               "\x1b[2;5r\x1b[?69h\x1b[2;5s\x1b[5;3Hx\x1b[5;6H\x1b"
               "E",
               {"", "", "", "", "  x"}, 5, 2);

        // Scroll margins (DECSTBM) and origin mode.
        addRow("up stops at the top margin", "\x1b[3;5r\x1b[4;1H\x1b[9AX", {"", "", "X"}, 3, 2);
        addRow("up above the top margin", "\x1b[3;5r\x1b[2;1H\x1b[9AX", {"X"}, 1, 2);
        addRow("down stops at the bottom margin", "\x1b[1;3r\x1b[2;1H\x1b[9BX", {"", "", "X"}, 3, 2,
               QSize(10, 6));
        // From row 4, below a region of rows 1 to 3, CUD runs to the last row, 6.
        addRow("down below the bottom margin", "\x1b[1;3r\x1b[4;1H\x1b[9BX",
               {"", "", "", "", "", "X"}, 6, 2, QSize(10, 6));
        // A line feed on row 3, the bottom margin, scrolls rows 2 and 3 only: 2 is lost, 3 moves
        // up, and 4 stays.
        addRow("line feed scrolls the region only", "1\r\n2\r\n3\r\n4\x1b[2;3r\x1b[3;1H\nX",
               {"1", "3", "X", "4"}, 3, 2, QSize(10, 4));
        // RI on the top margin, row 2, scrolls rows 2 and 3 down and loses 3.
        addRow("reverse index scrolls the region down", "1\r\n2\r\n3\x1b[2;3r\x1b[2;1H\x1bMX",
               {"1", "X", "2"}, 2, 2, QSize(10, 3));
        // In origin mode 1;1 is row 2, the top margin, and 9;1 is clamped to the bottom margin,
        // row 3.
        addRow("origin mode counts from the margins", "\x1b[2;3r\x1b[?6h\x1b[1;1HX\x1b[9;1HY",
               {"", "X", "Y"}, 3, 2, QSize(10, 4));
        addRow("index outside the margins moves down", "\x1b[1;2r\x1b[3;1H\nX", {"", "", "", "X"},
               4, 2, QSize(10, 4));

        // Editing.
        addRow("insert and delete lines in the region", "1\r\n2\r\n3\r\n4\x1b[1;3r\x1b[2;1H\x1b[L",
               {"1", "", "2", "4"}, 2, 1, QSize(10, 4));
        addRow("delete lines in the region", "1\r\n2\r\n3\r\n4\x1b[1;3r\x1b[1;1H\x1b[2M",
               {"3", "", "", "4"}, 1, 1, QSize(10, 4));
        // IL on row 4, outside rows 1 to 2, is ignored.
        addRow("insert lines outside the region does nothing",
               "1\r\n2\r\n3\r\n4\x1b[1;2r\x1b[4;1H\x1b[L", {"1", "2", "3", "4"}, 4, 1,
               QSize(10, 4));
        // EL 1 clears from column 1 up to and including the cursor's column 3.
        addRow("erase to the start of the line", "abcdef\x1b[1;3H\x1b[1K", {"   def"}, 1, 3);
        addRow("erase the line", "abcdef\x1b[1;3H\x1b[2K", {""}, 1, 3);
        addRow("erase above", "abc\r\ndef\r\nghi\x1b[2;2H\x1b[1J", {"", "  f", "ghi"}, 2, 2);
        addRow("erase characters", "abcdef\x1b[1;2H\x1b[3X", {"a   ef"}, 1, 2);
        // ECH 99 from column 5 stops at the end of the six-column row and leaves the cursor in
        // place.
        addRow("erase characters past the end", "abcdef\x1b[1;5H\x1b[99X", {"abcd"}, 1, 5,
               QSize(6, 2));
        // Insert mode pushes bc right for X and Y. With insert mode reset, Z overwrites the b at
        // column 4.
        addRow("insert mode", "abc\x1b[1;2H\x1b[4hXY\x1b[4lZ", {"aXYZc"}, 1, 5);
        addRow("scroll down", "1\r\n2\x1b[T", {"", "1", "2"}, 2, 2, QSize(10, 3));
        addRow("screen alignment", "\x1b#8", {"EEE", "EEE"}, 1, 1, QSize(3, 2));

        // Tab stops.
        addRow("tabs", "\tX\x1b[3I Y\x1b[2ZZ", {"        X               Z        Y"}, 1, 26);
        // TBC 3 clears every stop and HTS sets one at column 4. The first tab goes to 4, and the
        // second, finding no stop, goes to the last column, 10.
        addRow("tab stops set and cleared", "\x1b[3g\x1b[1;4H\x1bH\r\tX\tY", {"   X     Y"}, 1, 10,
               QSize(10, 2));
        // TBC 0 clears the stop at column 9, so the tab goes to 17.
        addRow("tab stops at the cursor cleared", "\x1b[1;9H\x1b[g\r\tX", {"                X"}, 1,
               18);
        // The right margin at 12 acts as a stop, so the second tab from 9 ends at 12.
        addRow("tab stops at the right margin", "\x1b[?69h\x1b[1;12s\x1b[1;1H\t\tX",
               {"           X"}, 1, 12);

        // Character sets.
        addRow("line drawing", "\x1b(0lqk\x1b(Bx", {"┌─┐x"}, 1, 5);
        // SO switches to G1, which holds line drawing, and SI switches back to G0.
        addRow("shift out to G1", "\x1b)0a\x0eq\x0fq", {"a─q"}, 1, 4);
        // ESC N takes one character from G2, so only the first q becomes a line.
        addRow("single shift", "\x1b*0\x1bNqq", {"─q"}, 1, 3);
        addRow("British pound", "\x1b(A#\x1b(B#", {"£#"}, 1, 3);
        // An unknown final character leaves G0 as it was, still line drawing.
        addRow("a character set Kelvo lacks leaves the designation", "\x1b(0q\x1b(Xq\x1b(Bq",
               {"──q"}, 1, 4);

        // Rectangles.
        addRow("fill rectangle", "\x1b[88;1;2;2;4$x", {" XXX", " XXX", ""}, 1, 1);
        // In origin mode the rectangle counts from the top margin and is clipped to the region,
        // giving rows 2 and 3, columns 1 and 2.
        addRow("fill rectangle in origin mode", "\x1b[2;3r\x1b[?6h\x1b[88;1;1;9;2$x",
               {"", "XX", "XX", ""}, 2, 1, QSize(10, 4));
        // A control code is not a fill character, so nothing changes.
        addRow("fill with a character not allowed", "\x1b[7;1;1;2;4$x", {"", ""}, 1, 1);
        // DECCRA copies rows 1 to 2, columns 1 to 2, to row 4, column 5. The cursor stays at 2;5.
        addRow("copy rectangle", "abcd\r\nefgh\x1b[1;1;2;2;1;4;5;1$v",
               {"abcd", "efgh", "", "    ab", "    ef"}, 2, 5);
        // An overlapping copy acts as if from a snapshot: abcdef lands at column 3 over its own
        // tail, giving ababcdef.
        addRow("copy overlapping", "abcdefgh\x1b[1;1;1;6;1;1;3;1$v", {"ababcdef"}, 1, 9);
        // Copied to column 8 of an eight-column row, only the a fits and the rest is clipped.
        addRow("copy off the screen is clipped", "abcdef\x1b[1;1;1;6;1;1;8;1$v", {"abcdef a"}, 1, 7,
               QSize(8, 2));
        addRow("erase rectangle", "abcd\r\nefgh\x1b[1;2;2;3$z", {"a  d", "e  h"}, 2, 5);
        // DECSCA 1 protects cd, so DECSERA over columns 1 to 6 blanks only ab and ef.
        addRow("selective erase rectangle keeps protected cells",
               "ab\x1b[1\"qcd\x1b[0\"qef\x1b[1;1;1;6${", {"  cd"}, 1, 7);
        addRow("selective erase in line", "ab\x1b[1\"qcd\x1b[0\"qef\x1b[?2K", {"  cd"}, 1, 7);
        addRow("plain erase ignores protection", "ab\x1b[1\"qcd\x1b[0\"qef\x1b[2K", {""}, 1, 7);
        // A top row below the bottom row forms no rectangle, so the text stays.
        addRow("upside-down rectangle does nothing", "abcd\x1b[1;3;1;1$z", {"abcd"}, 1, 5);

        // Reverse wraparound: backward from the left margin goes on from the row above.
        addRow("backspace goes to the end of the row above", "\x1b[?45h\x1b[3;1H\b", {}, 2, 80);
        // From column 3, five steps go to 2 and 1, then to 80, 79 and 78 on row 2.
        addRow("cursor backward counts on in the row above", "\x1b[?45h\x1b[3;3H\x1b[5D", {}, 2,
               78);
        addRow("zero counts as one", "\x1b[?45h\x1b[3;1H\x1b[0D", {}, 2, 80);
        // Without autowrap, reverse wraparound does nothing.
        addRow("without autowrap no reverse wrap", "\x1b[?45h\x1b[?7l\x1b[3;1H\b", {}, 3, 1);
        addRow("the extended form alone does not wrap", "\x1b[?1045h\x1b[3;1H\b", {}, 3, 1);
        addRow("from the top left to the bottom right", "\x1b[?45h\x1b[1;1H\x1b[3D", {}, 24, 80);
        addRow("past the top row on from the bottom", "\x1b[?45h\x1b[1;3H\x1b[5D", {}, 24, 78);
        // The screen acts as a ring of 24 × 80 = 1920 cells. 3;5 is cell 164, and 164 − 5000 taken
        // mod 1920 is 924, which is row 12, column 45.
        addRow("a count larger than the screen goes round", "\x1b[?45h\x1b[3;5H\x1b[5000D", {}, 12,
               45);
        // With a wrap due, the first step only ends the wait, so the cursor stays at 80. In the
        // next row, the other four of five steps then reach 76.
        addRow("a wrap due takes the first step", "\x1b[?45h\x1b[3;80Hx\b", {}, 3, 80);
        addRow("a wrap due, then on", "\x1b[?45h\x1b[3;80Hx\x1b[5D", {}, 3, 76);
        // Inside rows 5 to 10, the wrap goes from the top margin to column 80 of the bottom
        // margin.
        addRow("within the scroll region", "\x1b[?45h\x1b[5;10r\x1b[5;1H\b", {}, 10, 80);
        // Below the region the ring is the whole screen. 20;3 is cell 1522, and 1522 − 500 = 1022,
        // which is row 13, column 63.
        addRow("below the scroll region the whole screen counts",
               "\x1b[?45h\x1b[5;10r\x1b[20;3H\x1b[500D", {}, 13, 63);
        addRow("between the left and right margins", "\x1b[?45h\x1b[?69h\x1b[10;20s\x1b[3;10H\b",
               {}, 2, 20);
        // From column 5, four steps reach column 1. The fifth goes to the right margin, 20, on row
        // 2, and five more reach 15.
        addRow("left of the left margin the row starts at the edge",
               "\x1b[?45h\x1b[?69h\x1b[10;20s\x1b[3;5H\x1b[10D", {}, 2, 15);
        addRow("right of the right margin", "\x1b[?45h\x1b[?69h\x1b[10;20s\x1b[3;25H\x1b[30D", {},
               1, 17);
        // CBT from column 1 stays there even with reverse wraparound on.
        addRow("a tab backward never wraps", "\x1b[?45h\x1b[3;1H\x1b[Z", {}, 3, 1);

        // Saved cursors.
        addRow("restore a cursor never saved",
               "\x1b[5;5H\x1b"
               "8X",
               {"X"}, 1, 2);
        // A full reset drops the saved cursor, so ESC 8 goes home.
        addRow("restore after a full reset",
               "\x1b[3;3H\x1b"
               "7\x1b"
               "c\x1b"
               "8X",
               {"X"}, 1, 2);
        // The saved cursor holds origin mode, so after ESC 8, ESC[H goes to the top margin, row 2.
        addRow("restore brings back origin mode",
               "\x1b[2;3r\x1b[?6h\x1b"
               "7\x1b[?6l\x1b"
               "8\x1b[HX",
               {"", "X"}, 2, 2, QSize(10, 4));
        // The saved cursor holds the line drawing set, so the q after ESC 8 comes out as a line.
        addRow("restore brings back the character set",
               "\x1b(0\x1b"
               "7\x1b(B\x1b"
               "8q",
               {"─"}, 1, 2);
        addRow("soft reset forgets the saved cursor",
               "\x1b[3;3H\x1b"
               "7\x1b[!p\x1b"
               "8X",
               {"X"}, 1, 2);
    }

    void screen() {
        QFETCH(QByteArray, input);
        QFETCH(QSize, size);
        QFETCH(QStringList, screen);
        QFETCH(int, cursorRow);
        QFETCH(int, cursorColumn);
        // QSize holds columns as its width and rows as its height, so they swap for the
        // rows-then-columns constructor.
        TerminalEmulator emulator(size.height(), size.width());
        emulator.feed(input);
        for (int row = 0; row < screen.size(); ++row)
            QCOMPARE(screenRow(emulator, row), screen[row]);
        // The emulator counts the cursor from 0 and the data from 1.
        QCOMPARE(emulator.cursorRow() + 1, cursorRow);
        QCOMPARE(emulator.cursorColumn() + 1, cursorColumn);
    }
};

KELVO_TEST_MAIN(TerminalSequencesTest)
#include "tst_terminalsequences.moc"
