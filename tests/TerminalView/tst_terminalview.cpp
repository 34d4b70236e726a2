/*
 * Drives a TerminalView and its Terminal through fed bytes, synthetic key, mouse, wheel and input
 * method events, and real child shells, then checks the grid size, grabbed pixels, the selection,
 * the bytes a child reads and the links handed to the desktop. makeView builds every view unshown
 * in the same theme colours, so pixel checks compare exactly against those constants. Cell
 * geometry is recomputed here from the font: the advance of 'M' is the cell width and the ceiling
 * of the line height is the cell height. Child tests start a shell script and wait for its output
 * in the buffer text. Most put the tty in raw mode so that od prints, in hex, exactly the bytes it
 * received.
 */
#include "KelvoTest.h"
#include "ShellScript.h"

#include "Terminal/Terminal.h"
#include "TerminalView/TerminalView.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFontDatabase>
#include <QFontInfo>
#include <QInputMethodEvent>
#include <QScreen>
#include <QSignalSpy>
#include <QToolTip>
#include <QUrl>

#include <functional>

namespace {

// Pixel checks compare grabbed pixels exactly against these colours, so anything blended into a
// checked area makes the comparison fail.
const QColor Background(28, 29, 33);
const QColor Foreground(219, 222, 227);
const QColor CursorColor(140, 191, 255);
const QColor SelectionColor(69, 92, 128);

// The cell helpers default to this font, so a view built in another family or size must pass its
// own font to cellRect and outerCellRect.
QFont testFont(int size = 12) {
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPointSize(size);
    return font;
}

// A view as the sessions pane sets it up: sized, themed, not shown. Its terminal goes with it.
std::unique_ptr<TerminalView> makeView(QSize size = QSize(640, 400),
                                       const QFont& font = testFont()) {
    // The terminal starts without a parent and is then parented to the view, so the QObject tree
    // deletes it when the returned unique_ptr destroys the view.
    auto* terminal = new Terminal;
    auto view = std::make_unique<TerminalView>(terminal);
    terminal->setParent(view.get());
    view->resize(size);
    view->setTerminalFont(font);
    view->setDefaultColors(Background, Foreground);
    view->setCursorColor(CursorColor);
    view->setSelectionColor(SelectionColor);
    return view;
}

// A view in the family at 12 points, or none where that font is not installed.
std::unique_ptr<TerminalView> makeViewIn(const QString& family, QSize size) {
    // QFontInfo reports the family the font really resolved to. A different name means the
    // requested family is not installed and a substitute would be drawn, so the caller gets null
    // and skips.
    QFont font(family);
    font.setPointSize(12);
    if (QFontInfo(font).family() != family)
        return nullptr;
    return makeView(size, font);
}

// shellScript builds the child's command from the script text. The check only asks that the child
// is running right after start.
void startScript(TerminalView& view, const QString& script) {
    view.terminal()->start(shellScript(script));
    QVERIFY(view.terminal()->running());
}

// Polls the terminal's buffer text for up to ten seconds and returns false on timeout, so callers
// wrap it in QVERIFY.
bool waitForText(const TerminalView& view, const QString& text) {
    return QTest::qWaitFor([&] { return view.terminal()->bufferText().contains(text); }, 10000);
}

// The middle of a cell of a view in the test font; the grid starts at the top left.
QPoint cellCenter(int row, int column) {
    // Example with cells 8 px wide and 15 px tall: row 1, column 2 gives (2.5 × 8, 1.5 × 15) =
    // (20, 22.5), truncated to (20, 22). The metrics come from the default test font, so this only
    // fits views made with it.
    const QFontMetricsF metrics(testFont());
    return QPoint(int((column + 0.5) * metrics.horizontalAdvance(QLatin1Char('M'))),
                  int((row + 0.5) * qCeil(metrics.height())));
}

void sendMouse(TerminalView& view, QEvent::Type type, QPoint at, Qt::MouseButton button,
               Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // Both the local and the global position are filled in, so the view gets a complete event
    // without being shown. sendEvent delivers it synchronously.
    QMouseEvent event(type, QPointF(at), view.mapToGlobal(QPointF(at)), button, buttons, modifiers);
    QCoreApplication::sendEvent(&view, &event);
}

// Press at from, one move to to with the left button held, then release at to. With from equal to
// to, this is a plain click.
void drag(TerminalView& view, QPoint from, QPoint to) {
    sendMouse(view, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    sendMouse(view, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    sendMouse(view, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

// Both loops include right() and bottom(), which QRect defines as the last pixel inside, so every
// pixel of the area is tested once.
int countPixels(const QImage& image, QRect area, const std::function<bool(QColor)>& test) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += test(image.pixelColor(x, y)) ? 1 : 0;
    return count;
}

// The left edge rounds up and the right edge truncates, so only pixels lying wholly inside the
// cells are included. With a cell width of 7.5, column 1 at width 2 runs from ceil(7.5) = 8 to
// int(22.5) = 22, which is 14 pixels wide.
QRect cellRect(int row, int column, int width = 1, const QFont& font = testFont()) {
    const QFontMetricsF metrics(font);
    const double cw = metrics.horizontalAdvance(QLatin1Char('M'));
    const int ch = qCeil(metrics.height());
    return QRect(qCeil(column * cw), row * ch, int((column + width) * cw) - qCeil(column * cw), ch);
}

// Every pixel a cell's ink may touch, its partly covered edge pixels included.
QRect outerCellRect(int row, int column, int width, const QFont& font) {
    // Unlike cellRect, the edges round outward. With a cell width of 7.5, column 1 at width 2
    // covers pixels floor(7.5) = 7 through ceil(22.5) − 1 = 22, so pixels that are only partly
    // covered by antialiasing count too.
    const QFontMetricsF metrics(font);
    const double cw = metrics.horizontalAdvance(QLatin1Char('M'));
    const int ch = qCeil(metrics.height());
    return QRect(QPoint(qFloor(column * cw), row * ch),
                 QPoint(qCeil((column + width) * cw) - 1, (row + 1) * ch - 1));
}

void feed(TerminalView& view, const QByteArray& bytes) {
    // No child is involved: the bytes go straight to the terminal's parser. Tests read the buffer
    // right after calling feed, so they rely on the buffer being updated before it returns.
    view.terminal()->feed(QByteArrayView(bytes));
}

// Each line ends in CR LF, so lines(n) writes n text rows and leaves the cursor on an empty row
// below them: n + 1 rows in all.
QByteArray lines(int count) {
    QByteArray text;
    for (int i = 0; i < count; ++i)
        text += "line " + QByteArray::number(i) + "\r\n";
    return text;
}

} // namespace

// Counts the Paint events reaching the view. Returning false lets each paint go through untouched.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// Registered below as a QDesktopServices URL handler. Opening a URL then calls the open slot by
// name instead of launching anything, which is why open must stay a slot.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    void open(const QUrl& url) { opened.append(url); }
};

class TerminalViewTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Columns are the width divided by the 'M' advance, truncated, and rows are the height divided
    // by the ceiled line height. For example, 640 px at 8 px per cell gives 80 columns, and 400 px
    // at 15 px per row gives 26 rows.
    void gridFollowsSizeAndFont() {
        auto view = makeView(QSize(640, 400));
        const QFontMetricsF metrics(testFont());
        QCOMPARE(view->columns(), int(640 / metrics.horizontalAdvance(QLatin1Char('M'))));
        QCOMPARE(view->rows(), 400 / qCeil(metrics.height()));

        // The spy is attached after construction, so only the font change is counted. Exactly one
        // signal is expected, carrying the new columns and then the new rows.
        QSignalSpy sizes(view.get(), &TerminalView::terminalSizeChanged);
        // Text and a selection are put in place first, so the check after the font change can show
        // that the selection was dropped.
        feed(*view, "some text");
        view->selectAll();
        view->setTerminalFont(testFont(20));
        QCOMPARE(sizes.count(), 1);
        QVERIFY(view->columns() < int(640 / metrics.horizontalAdvance(QLatin1Char('M'))));
        QCOMPARE(sizes.at(0).at(0).toInt(), view->columns());
        QCOMPARE(sizes.at(0).at(1).toInt(), view->rows());
        QCOMPARE(view->terminalFont().pointSize(), 20);
        // A font change drops the selection.
        QCOMPARE(view->selectedText(), std::nullopt);
    }

    // Mode 2026 is synchronized output. Between its set and its reset the view must not repaint,
    // so the frame that has been cleared but only half written is never shown.
    void aFrameBeingDrawnIsNotPainted() {
        auto view = makeView(QSize(400, 120));
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        PaintCounter counter;
        view->installEventFilter(&counter);
        // A paint of the first frame proves the filter sees paints at all, before the counter is
        // reset.
        feed(*view, "first frame");
        QTRY_VERIFY(counter.paints > 0);
        counter.paints = 0;
        feed(*view, "\x1b[?2026h\x1b[H\x1b[2Jsecond");
        // Setting focus is one more reason to repaint. With the frame still open, no paint may
        // arrive within the 200 ms wait.
        view->setFocus();
        QTest::qWait(200);
        QCOMPARE(counter.paints, 0);
        // Resetting the mode releases the pending paint, and the first row then holds the text of
        // both feeds.
        feed(*view, " frame\x1b[?2026l");
        QTRY_VERIFY(counter.paints > 0);
        QCOMPARE(view->terminal()->bufferText().section(QLatin1Char('\n'), 0, 0),
                 QStringLiteral("second frame"));
    }

    // The fed rows hold four wide characters; a two-cell background in colour 196; green text in
    // colour 46; an orange word in true colour; then one reverse-video blank and two underlined
    // blanks, which leaves the cursor at column 9.
    void paintsCjkAndColours() {
        auto view = makeView(QSize(400, 120));
        feed(*view, "中文字符 CJK\r\n\x1b[48;5;196m  \x1b[0m \x1b[38;5;46mGREEN\x1b[0m\r\n"
                    "\x1b[38;2;255;128;0mtrue\x1b[0m \x1b[7m \x1b[0m \x1b[4m  \x1b[0m");
        const QImage image = view->grab().toImage();
        // The grab is saved in the temporary directory for inspection by eye. Nothing in the test
        // reads it back.
        image.save(QDir::temp().filePath(QStringLiteral("kelvo-terminalview.png")));

        const auto isBackground = [](QColor c) { return c == Background; };
        const auto ink = [&](QColor c) { return !isBackground(c); };
        // Each of the four wide characters covers its two cells.
        for (int i = 0; i < 4; ++i)
            QVERIFY2(countPixels(image, cellRect(0, 2 * i, 2), ink) > 20,
                     qPrintable(QString::number(i)));
        // Colour 196 of the 256 is pure red; 46 is pure green.
        QCOMPARE(image.pixelColor(cellRect(1, 0).center()), QColor(255, 0, 0));
        QCOMPARE(image.pixelColor(cellRect(1, 1).center()), QColor(255, 0, 0));
        // Column 2 is the plain space after the reset, so it must keep the default background.
        QVERIFY(isBackground(image.pixelColor(cellRect(1, 2).center())));
        QVERIFY(countPixels(image, cellRect(1, 3, 5), [](QColor c) {
                    return c.green() > 200 && c.red() < 60 && c.blue() < 60;
                }) > 10);
        // The orange is 255, 128, 0. The ranges leave room for the antialiased edges of the
        // glyphs.
        QVERIFY(countPixels(image, cellRect(2, 0, 4), [](QColor c) {
                    return c.red() > 200 && c.green() > 90 && c.green() < 160 && c.blue() < 60;
                }) > 10);
        // Reverse video: the blank cell takes the foreground colour.
        QCOMPARE(image.pixelColor(cellRect(2, 5).center()), Foreground);
        // Underlined blanks show their line.
        const QRect underlined = cellRect(2, 7, 2);
        // The underline only has to cover the width less two pixels, which allows for edge pixels
        // blended with the background.
        QVERIFY(countPixels(image, underlined, [](QColor c) { return c == Foreground; }) >=
                underlined.width() - 2);
        // Unfocused, the cursor is an outline in the cursor colour.
        const QRect cursor = cellRect(2, 9);
        // The view never gets focus here, so the top edge of the cursor's cell, one pixel in from
        // the corner, carries the outline colour.
        QCOMPARE(image.pixelColor(cursor.topLeft() + QPoint(1, 0)), CursorColor);
    }

    // Each row paints every pixel of its cells, runs of one colour meeting without a gap at
    // any fraction of a pixel; the margins beyond the last column and row keep the default
    // background.
    void rowsAndMarginsArePaintedWhole_data() {
        QTest::addColumn<int>("pointSize");
        for (const int size : {9, 11, 12, 15})
            QTest::addRow("%d pt", size) << size;
    }

    // The odd window size of 403 by 127 leaves margins past the last column and row, and the point
    // sizes vary the fraction of a pixel at which cells begin.
    void rowsAndMarginsArePaintedWhole() {
        QFETCH(int, pointSize);
        const QFont font = testFont(pointSize);
        auto view = makeView(QSize(403, 127), font);
        const int columns = view->columns();
        // Row 0 is red across every column. Row 1 repeats one red cell and two green ones, so
        // colour runs meet at many fractional boundaries.
        QByteArray red = "\x1b[41m";
        QByteArray stripes;
        for (int column = 0; column < columns; ++column) {
            red += ' ';
            stripes += column % 3 == 0 ? "\x1b[41m " : "\x1b[42m ";
        }
        feed(*view, red + "\x1b[0m\r\n" + stripes + "\x1b[0m\r\nplain");
        const QImage image = view->grab().toImage();

        const QFontMetricsF metrics(font);
        // right is the floor of the grid's pixel width. Pixels 0 to right − 1 must be cell colour
        // throughout, the pixel at right may be shared with the last cell, and the margin starts
        // at right + 1.
        const int right = qFloor(columns * metrics.horizontalAdvance(QLatin1Char('M')));
        const int cellHeight = qCeil(metrics.height());
        const auto isRed = [](QColor c) { return c.red() > 150 && c.green() < 60; };
        const auto isRedOrGreen = [](QColor c) {
            return (c.red() > 150 && c.green() < 60) || (c.green() > 150 && c.red() < 60);
        };
        const QRect firstRow(0, 0, right, cellHeight);
        QCOMPARE(countPixels(image, firstRow, isRed), firstRow.width() * firstRow.height());
        const QRect secondRow(0, cellHeight, right, cellHeight);
        QCOMPARE(countPixels(image, secondRow, isRedOrGreen),
                 secondRow.width() * secondRow.height());
        const auto isBackground = [](QColor c) { return c == Background; };
        const QRect rightMargin(right + 1, 0, image.width() - right - 1, image.height());
        QCOMPARE(countPixels(image, rightMargin, isBackground),
                 rightMargin.width() * rightMargin.height());
        // Cell heights are whole pixels, so the bottom margin starts exactly at rows times the
        // cell height. The isEmpty check keeps the margin comparison from passing with nothing to
        // count.
        const QRect bottomMargin(0, view->rows() * cellHeight, image.width(),
                                 image.height() - view->rows() * cellHeight);
        QVERIFY(!bottomMargin.isEmpty());
        QCOMPARE(countPixels(image, bottomMargin, isBackground),
                 bottomMargin.width() * bottomMargin.height());
        // A row of the default colour between its letters.
        QCOMPARE(image.pixelColor(cellRect(2, 8, 1, font).center()), Background);
    }

    // TerminalColor channels are 16-bit. 0xE0E0 is painted as the 8-bit value 0xE0, as the
    // comparisons below expect.
    void installPaletteReplacesTheAnsiColours() {
        auto view = makeView(QSize(400, 120));
        QList<TerminalColor> palette(16);
        palette[1] = TerminalColor{0xE0E0, 0x6C6C, 0x7575};
        palette[12] = TerminalColor{0x8080, 0xC0C0, 0xFFFF};
        // Only entries 1 and 12 are set. The other 14 entries stay default-constructed, and none
        // of the cells checked here use them.
        view->installPalette(palette);
        // A list of any other length changes nothing.
        view->installPalette(QList<TerminalColor>(15, TerminalColor{0xFFFF, 0, 0}));
        // SGR 41 takes index 1, SGR 104 takes the bright colour at index 12, and 48;5;1 reaches
        // index 1 through the 256-colour form, so both routes must see the installed palette.
        feed(*view, "\x1b[41m \x1b[104m \x1b[48;5;1m \x1b[0m");
        const QImage image = view->grab().toImage();
        QCOMPARE(image.pixelColor(cellRect(0, 0).center()), QColor(0xE0, 0x6C, 0x75));
        QCOMPARE(image.pixelColor(cellRect(0, 1).center()), QColor(0x80, 0xC0, 0xFF));
        QCOMPARE(image.pixelColor(cellRect(0, 2).center()), QColor(0xE0, 0x6C, 0x75));
    }

    void coloursSetByProgramsArePainted() {
        auto view = makeView(QSize(400, 120));
        // OSC 4 sets palette entry 1 to green, OSC 11 sets the default background to red and OSC
        // 12 sets the cursor colour to blue. The SGR 41 cell after them must then show green.
        feed(*view, "\x1b]4;1;#00ff00\a\x1b]11;rgb:ff/00/00\a\x1b]12;#0000ff\a\x1b[41m \x1b[0m");
        QImage image = view->grab().toImage();
        QCOMPARE(image.pixelColor(cellRect(0, 0).center()), QColor(0, 255, 0));
        // Cell (2, 5) was never written, so its centre shows the default background the program
        // chose.
        QCOMPARE(image.pixelColor(cellRect(2, 5).center()), QColor(255, 0, 0));
        // After one space the cursor sits at column 1, and without focus its outline is drawn in
        // the colour the program set.
        QCOMPARE(image.pixelColor(cellRect(0, 1).topLeft() + QPoint(1, 0)), QColor(0, 0, 255));
        // Setting the theme's colours again drops what the program changed.
        view->setDefaultColors(Background, Foreground);
        image = view->grab().toImage();
        QCOMPARE(image.pixelColor(cellRect(2, 5).center()), Background);
    }

    void selectionIsPaintedInTheSelectionColour() {
        auto view = makeView(QSize(400, 120));
        feed(*view, "abc");
        view->selectAll();
        const QImage image = view->grab().toImage();
        // Select-all takes the blank cells as well, so a cell far from the text shows the
        // selection colour.
        QCOMPARE(image.pixelColor(cellRect(1, 10).center()), SelectionColor);
    }

    void selectAllCoversTheScrollback() {
        auto view = makeView();
        feed(*view, lines(600));
        QCOMPARE(view->selectedText(), std::nullopt);
        view->selectAll();
        const QString text = view->selectedText().value();
        // 601 rows were written (the last one empty); 500 of those above the screen are kept.
        const int first = 601 - view->rows() - 500;
        QVERIFY(text.startsWith(QStringLiteral("line %1\nline %2\n").arg(first).arg(first + 1)));
        QVERIFY(text.endsWith(QStringLiteral("line 598\nline 599")));
        QCOMPARE(text.count(QLatin1Char('\n')), 599 - first);
    }

    void selectionEndsWhenItsTextChanges() {
        auto view = makeView();
        feed(*view, "keep\r\nchange\r\n");
        // The drag starts three pixels left of the first cell's middle and stops three pixels
        // right of the last cell's middle, which takes the whole of the four cells holding "keep".
        drag(*view, cellCenter(0, 0) - QPoint(3, 0), cellCenter(0, 3) + QPoint(3, 0));
        QCOMPARE(view->selectedText(), QStringLiteral("keep"));
        // Output elsewhere, and scrolling, leave it alone.
        feed(*view, "more\r\n" + lines(view->rows()));
        QCOMPARE(view->selectedText(), QStringLiteral("keep"));
        drag(*view, cellCenter(view->rows() - 2, 0) - QPoint(3, 0),
             cellCenter(view->rows() - 2, 7) + QPoint(3, 0));
        const std::optional<QString> selected = view->selectedText();
        QVERIFY(selected && selected->startsWith(QStringLiteral("line")));
        // Before this, the cursor is on the empty last row. Cursor-up, a carriage return and X
        // overwrite the first character of row rows − 2, which holds the selected text.
        feed(*view, "\x1b[A\rX");
        QCOMPARE(view->selectedText(), std::nullopt);
    }

    void dragSelectsAcrossRows() {
        auto view = makeView();
        feed(*view, "first row\r\nsecond row\r\nthird");
        // "row" begins at column 6 of "first row" and "second" ends at column 5 of the next row,
        // so the text crosses the row break and is joined by a newline.
        drag(*view, cellCenter(0, 6) - QPoint(3, 0), cellCenter(1, 5) + QPoint(3, 0));
        QCOMPARE(view->selectedText(), QStringLiteral("row\nsecond"));
        // A click without a drag selects nothing.
        drag(*view, cellCenter(2, 1), cellCenter(2, 1));
        QCOMPARE(view->selectedText(), std::nullopt);
    }

    void selectionInTheScrollback() {
        auto view = makeView();
        feed(*view, lines(100));
        const int rows = view->rows();
        // Shift+PgUp shows the page above; the selection takes the lines shown there.
        QTest::keyClick(view.get(), Qt::Key_PageUp, Qt::ShiftModifier);
        drag(*view, cellCenter(0, 0) - QPoint(3, 0), cellCenter(0, 7));
        const int expected = 100 + 1 - rows - (rows - 1);
        QCOMPARE(view->selectedText(), QStringLiteral("line ") + QString::number(expected));
        QTest::keyClick(view.get(), Qt::Key_PageDown, Qt::ShiftModifier);
        drag(*view, cellCenter(0, 0) - QPoint(3, 0), cellCenter(0, 7));
        QCOMPARE(view->selectedText(), QStringLiteral("line ") + QString::number(100 + 1 - rows));
    }

    void draggingAboveTheViewSelectsIntoTheScrollback() {
        auto view = makeView();
        feed(*view, lines(100));
        const QPoint end = cellCenter(0, 7);
        sendMouse(*view, QEvent::MouseButtonPress, end, Qt::LeftButton, Qt::LeftButton);
        // Held above the top edge, the selection keeps growing upwards.
        sendMouse(*view, QEvent::MouseMove, QPoint(2, -5), Qt::NoButton, Qt::LeftButton);
        QTRY_VERIFY(view->selectedText().value_or(QString()).count(QLatin1Char('\n')) >= 4);
        sendMouse(*view, QEvent::MouseButtonRelease, QPoint(2, -5), Qt::LeftButton, Qt::NoButton);
        const QString text = view->selectedText().value();
        QVERIFY(text.startsWith(QStringLiteral("line ")));
        // It ends where the drag began: the first row shown before.
        QVERIFY(text.endsWith(QStringLiteral("\nline ") + QString::number(101 - view->rows())));
    }

    void wheelScrollsTheScrollback() {
        auto view = makeView();
        feed(*view, lines(100));
        // An angle delta of 120 eighths of a degree upward is one wheel notch. The check below
        // shows it scrolled the view by three lines.
        QWheelEvent up(QPointF(10, 10), view->mapToGlobal(QPointF(10, 10)), QPoint(),
                       QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(view.get(), &up);
        drag(*view, cellCenter(0, 0) - QPoint(3, 0), cellCenter(0, 7));
        QCOMPARE(view->selectedText(),
                 QStringLiteral("line ") + QString::number(100 + 1 - view->rows() - 3));
    }

    void wheelOnTheAlternateScreenMovesTheProgram() {
        // less and man have no scrollback here: the wheel sends them arrow keys.
        auto view = makeView();
        // Mode 1049 switches to the alternate screen. The raw child reads nine bytes, the three
        // arrow sequences one notch must produce, and sleep keeps the child running while the
        // result is read.
        startScript(*view, QStringLiteral("stty raw -echo; printf '\\033[?1049hready'; "
                                          "od -An -tx1 -w64 -N9; echo end; exec sleep 30"));
        QVERIFY(waitForText(*view, QStringLiteral("ready")));
        QWheelEvent up(QPointF(10, 10), view->mapToGlobal(QPointF(10, 10)), QPoint(),
                       QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(view.get(), &up);
        QVERIFY(waitForText(*view, QStringLiteral("end")));
        QVERIFY(view->terminal()->bufferText().startsWith(
            QStringLiteral("ready 1b 5b 41 1b 5b 41 1b 5b 41\n")));
    }

    void doubleAndTripleClick() {
        auto view = makeView();
        feed(*view, "cd /usr/local-bin/x.y ok\r\n中文 词");
        const QPoint word = cellCenter(0, 8);
        // Press, release, then a double-click event and a release at column 8, inside the path.
        // Slash, hyphen and dot must count as word characters, so the whole path is selected.
        sendMouse(*view, QEvent::MouseButtonPress, word, Qt::LeftButton, Qt::LeftButton);
        sendMouse(*view, QEvent::MouseButtonRelease, word, Qt::LeftButton, Qt::NoButton);
        sendMouse(*view, QEvent::MouseButtonDblClick, word, Qt::LeftButton, Qt::LeftButton);
        sendMouse(*view, QEvent::MouseButtonRelease, word, Qt::LeftButton, Qt::NoButton);
        QCOMPARE(view->selectedText(), QStringLiteral("/usr/local-bin/x.y"));
        // A third press right after the double-click takes the whole line.
        sendMouse(*view, QEvent::MouseButtonPress, word, Qt::LeftButton, Qt::LeftButton);
        sendMouse(*view, QEvent::MouseButtonRelease, word, Qt::LeftButton, Qt::NoButton);
        QCOMPARE(view->selectedText(), QStringLiteral("cd /usr/local-bin/x.y ok"));

        // A double click on the second half of a wide character takes the wide word.
        const QPoint cjk = cellCenter(1, 3);
        sendMouse(*view, QEvent::MouseButtonDblClick, cjk, Qt::LeftButton, Qt::LeftButton);
        sendMouse(*view, QEvent::MouseButtonRelease, cjk, Qt::LeftButton, Qt::NoButton);
        QCOMPARE(view->selectedText(), QStringLiteral("中文"));
    }

    void doubleClickTakesAWholeWord_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("word");
        // 复 制 这 段 中 文 take columns 0 to 11 in pairs, copy-me 13 to 19, 结 束 21 to 24.
        const QString run = QStringLiteral("复制这段中文");
        const QString end = QStringLiteral("结束");
        QTest::newRow("first half of a wide character inside a run") << 6 << run;
        QTest::newRow("second half of a wide character inside a run") << 7 << run;
        QTest::newRow("first half of the run's first character") << 0 << run;
        QTest::newRow("second half of the run's last character") << 11 << run;
        QTest::newRow("first half of a run's first character, the run ending the line")
            << 21 << end;
        QTest::newRow("second half of a run's first character, the run ending the line")
            << 22 << end;
        QTest::newRow("second half of the line's last character") << 24 << end;
        QTest::newRow("an ascii word between runs") << 15 << QStringLiteral("copy-me");
    }

    void doubleClickTakesAWholeWord() {
        QFETCH(int, column);
        QFETCH(QString, word);
        auto view = makeView();
        feed(*view, "复制这段中文 copy-me 结束");
        const QPoint at = cellCenter(0, column);
        // The view gets only the double-click and its release, with no single press before them.
        sendMouse(*view, QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
        sendMouse(*view, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
        QCOMPARE(view->selectedText(), word);
    }

    void copyPutsTheSelectionOnTheClipboard() {
        auto view = makeView();
        feed(*view, "copy me");
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        // With nothing selected, copy leaves the clipboard as it was. After select-all it holds
        // just the text, with no trailing newline from the empty rows.
        view->copy();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
        view->selectAll();
        view->copy();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("copy me"));
    }

    void keysReachTheChild() {
        auto view = makeView();
        QSignalSpy ended(view->terminal(), &Terminal::finished);
        // The child reads in cooked mode, so the tty's line editing applies the backspace: "hello
        // wörld" loses its d.
        startScript(*view, QStringLiteral("read line; echo \"got:[$line]\""));
        QTest::keyClicks(view.get(), QStringLiteral("hello w"));
        // This key event has key 0 and carries only text, so the view has to send the event's text
        // rather than map a key code.
        QKeyEvent umlaut(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("ö"));
        QCoreApplication::sendEvent(view.get(), &umlaut);
        QTest::keyClicks(view.get(), QStringLiteral("rld"));
        QTest::keyClick(view.get(), Qt::Key_Backspace);
        QTest::keyClick(view.get(), Qt::Key_Return);
        QVERIFY(ended.wait(10000));
        QVERIFY(waitForText(*view, QStringLiteral("got:[hello wörl]")));
        // finished carries an optional exit code. Here it is 0, from the script's last command.
        QCOMPARE(ended.at(0).at(0).value<std::optional<int>>(), std::optional<int>(0));
    }

    void keysAreEncodedAsXtermDoes_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        // The expected bytes are written the way od prints them: lower-case hex pairs separated by
        // single spaces. The test counts the spaces to tell the child how many bytes to read.
        QTest::addColumn<QString>("bytes");
        QTest::newRow("a") << int(Qt::Key_A) << 0 << QStringLiteral("61");
        QTest::newRow("backspace") << int(Qt::Key_Backspace) << 0 << QStringLiteral("7f");
        QTest::newRow("ctrl backspace")
            << int(Qt::Key_Backspace) << int(Qt::ControlModifier) << QStringLiteral("08");
        QTest::newRow("return") << int(Qt::Key_Return) << 0 << QStringLiteral("0d");
        QTest::newRow("alt a") << int(Qt::Key_A) << int(Qt::AltModifier) << QStringLiteral("1b 61");
        QTest::newRow("ctrl space")
            << int(Qt::Key_Space) << int(Qt::ControlModifier) << QStringLiteral("00");
        QTest::newRow("ctrl [") << int(Qt::Key_BracketLeft) << int(Qt::ControlModifier)
                                << QStringLiteral("1b");
        QTest::newRow("ctrl alt x") << int(Qt::Key_X) << int(Qt::ControlModifier | Qt::AltModifier)
                                    << QStringLiteral("1b 18");
        QTest::newRow("up") << int(Qt::Key_Up) << 0 << QStringLiteral("1b 5b 41");
        QTest::newRow("ctrl up") << int(Qt::Key_Up) << int(Qt::ControlModifier)
                                 << QStringLiteral("1b 5b 31 3b 35 41");
        QTest::newRow("shift tab")
            << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << QStringLiteral("1b 5b 5a");
        QTest::newRow("f1") << int(Qt::Key_F1) << 0 << QStringLiteral("1b 4f 50");
        QTest::newRow("delete") << int(Qt::Key_Delete) << 0 << QStringLiteral("1b 5b 33 7e");
        QTest::newRow("keypad 5") << int(Qt::Key_5) << int(Qt::KeypadModifier)
                                  << QStringLiteral("35");
        QTest::newRow("keypad enter")
            << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << QStringLiteral("0d");
    }

    void keypadInApplicationMode() {
        auto view = makeView();
        // ESC = puts the keypad in application mode, after which keypad 5 must arrive as a
        // three-byte sequence instead of the digit the plain table row expects.
        startScript(*view, QStringLiteral("stty raw -echo; printf '\\033=ready'; "
                                          "od -An -tx1 -w64 -N3; echo end"));
        QVERIFY(waitForText(*view, QStringLiteral("ready")));
        QTest::keyClick(view.get(), Qt::Key_5, Qt::KeypadModifier);
        QVERIFY(waitForText(*view, QStringLiteral("end")));
        QCOMPARE(view->terminal()->bufferText().split(QLatin1Char('\n')).first(),
                 QStringLiteral("ready 1b 4f 75"));
    }

    void answersReachTheChild() {
        auto view = makeView();
        // The child asks for the device attributes and shows the start of the answer.
        startScript(*view, QStringLiteral("stty raw -echo; printf '\\033[cready'; "
                                          "od -An -tx1 -w64 -N5; echo end"));
        QVERIFY(waitForText(*view, QStringLiteral("end")));
        QCOMPARE(view->terminal()->bufferText().split(QLatin1Char('\n')).first(),
                 QStringLiteral("ready 1b 5b 3f 36 35"));
    }

    void keysAreEncodedAsXtermDoes() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, bytes);
        auto view = makeView();
        // The child shows the bytes it gets in hex, then a marker byte ends its input.
        startScript(*view, QStringLiteral("stty raw -echo; printf ready; "
                                          "od -An -tx1 -w64 -N%1; echo end")
                               .arg(bytes.count(QLatin1Char(' ')) + 1));
        QVERIFY(waitForText(*view, QStringLiteral("ready")));
        // The data table stored the key and modifiers as int, and these casts restore the enum
        // types QTest needs.
        QTest::keyClick(view.get(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QVERIFY(waitForText(*view, QStringLiteral("end")));
        // Raw output: od's line follows the marker on its row.
        QCOMPARE(view->terminal()->bufferText().split(QLatin1Char('\n')).first(),
                 QStringLiteral("ready ") + bytes);
    }

    void controlKeysReachTheChild() {
        auto view = makeView();
        QSignalSpy ended(view->terminal(), &Terminal::finished);
        // Ctrl+C must reach the tty as its interrupt character. The trap turns the resulting
        // SIGINT into exit code 3, which tells this ending apart from any other.
        startScript(*view,
                    QStringLiteral("trap 'exit 3' INT; echo ready; while :; do sleep 0.05; done"));
        QVERIFY(waitForText(*view, QStringLiteral("ready")));
        QTest::keyClick(view.get(), Qt::Key_C, Qt::ControlModifier);
        QVERIFY(ended.wait(10000));
        QCOMPARE(ended.at(0).at(0).value<std::optional<int>>(), std::optional<int>(3));
    }

    void shortcutOverride_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        // claimed means the view accepts ShortcutOverride, so the key goes to the terminal instead
        // of a window shortcut. Keys that match a menu key set below are left unclaimed.
        QTest::addColumn<bool>("claimed");
        QTest::newRow("ctrl c") << int(Qt::Key_C) << int(Qt::ControlModifier) << true;
        QTest::newRow("ctrl w") << int(Qt::Key_W) << int(Qt::ControlModifier) << true;
        QTest::newRow("shift page up") << int(Qt::Key_PageUp) << int(Qt::ShiftModifier) << true;
        QTest::newRow("menu key") << int(Qt::Key_W) << int(Qt::ControlModifier | Qt::ShiftModifier)
                                  << false;
        QTest::newRow("second key of a menu command")
            << int(Qt::Key_Plus) << int(Qt::ControlModifier | Qt::ShiftModifier) << false;
        QTest::newRow("menu key without its modifier")
            << int(Qt::Key_Plus) << int(Qt::ShiftModifier) << true;
        // Ctrl+PageDown with the keypad flag still matches the Ctrl+PageDown menu key, so the flag
        // must be left out when comparing.
        QTest::newRow("keypad flag ignored")
            << int(Qt::Key_PageDown) << int(Qt::ControlModifier | Qt::KeypadModifier) << false;
    }

    void shortcutOverride() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, claimed);
        auto view = makeView();
        view->setMenuKeys({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_W),
                           QKeySequence(Qt::CTRL | Qt::Key_Equal),
                           QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Plus),
                           QKeySequence(Qt::CTRL | Qt::Key_PageDown)});
        QKeyEvent event(QEvent::ShortcutOverride, key, Qt::KeyboardModifiers(modifiers));
        // The event starts ignored, so isAccepted afterwards reflects only what the view decided.
        event.ignore();
        QCoreApplication::sendEvent(view.get(), &event);
        QCOMPARE(event.isAccepted(), claimed);
    }

    void keysWithoutAChildAreDiscarded() {
        auto view = makeView();
        feed(*view, "shown");
        // With no child running, typed keys and send() must neither echo nor queue anything, so
        // the buffer keeps only the fed text.
        QTest::keyClicks(view.get(), QStringLiteral("lost"));
        view->terminal()->send(QStringLiteral("lost too\r"));
        QCOMPARE(view->terminal()->bufferText().trimmed(), QStringLiteral("shown"));

        // Nothing was kept back for the next child either.
        QSignalSpy ended(view->terminal(), &Terminal::finished);
        startScript(*view, QStringLiteral("read line; echo \"got:[$line]\""));
        QTest::keyClicks(view.get(), QStringLiteral("x"));
        QTest::keyClick(view.get(), Qt::Key_Return);
        QVERIFY(ended.wait(10000));
        QVERIFY(waitForText(*view, QStringLiteral("got:[x]")));

        // Nor after the child ended.
        const QString before = view->terminal()->bufferText();
        QTest::keyClicks(view.get(), QStringLiteral("late"));
        QCOMPARE(view->terminal()->bufferText(), before);
    }

    void sendWritesToTheChild() {
        auto view = makeView();
        QSignalSpy ended(view->terminal(), &Terminal::finished);
        startScript(*view, QStringLiteral("read line; echo \"got:[$line]\""));
        // The round trip through the child must keep the CJK characters in the text intact.
        view->terminal()->send(QStringLiteral("中文 text\r"));
        QVERIFY(ended.wait(10000));
        QVERIFY(waitForText(*view, QStringLiteral("got:[中文 text]")));
    }

    void childSeesTheWindowSize() {
        auto view = makeView(QSize(640, 400));
        // stty size prints rows and then columns. Each read waits for a carriage return, so each
        // new size is printed only after the view has changed.
        startScript(*view, QStringLiteral("stty size; read a; stty size; read b; stty size"));
        const auto sizeText = [&] {
            return QStringLiteral("%1 %2").arg(view->rows()).arg(view->columns());
        };
        QVERIFY(waitForText(*view, sizeText()));

        view->resize(500, 300);
        const QString afterResize = sizeText();
        view->terminal()->send(QStringLiteral("\r"));
        // The newline in front makes the match a size printed on a later line, not the first line.
        QVERIFY(waitForText(*view, QStringLiteral("\n") + afterResize));

        view->setTerminalFont(testFont(16));
        const QString afterFont = sizeText();
        // A larger font in the same window must give a different grid, or this wait could match
        // the line printed earlier.
        QVERIFY(afterFont != afterResize);
        view->terminal()->send(QStringLiteral("\r"));
        QVERIFY(waitForText(*view, QStringLiteral("\n") + afterFont));
    }

    void childSeesThePixelSize() {
        // The pixel size is the cells times the cell size (times a device pixel ratio of 1
        // here), rounded down.
        auto view = makeView(QSize(640, 400));
        // TIOCGWINSZ fills four unsigned shorts: rows, columns, pixel width and pixel height. The
        // script prints them after "pixels".
        startScript(*view, QStringLiteral("python3 -c 'import fcntl, struct, termios; "
                                          "print(\"pixels\", *struct.unpack(\"4H\", "
                                          "fcntl.ioctl(0, termios.TIOCGWINSZ, bytes(8))))'"));
        const QFontMetricsF metrics(testFont());
        // The width truncates columns times the fractional advance. For example, 80 columns at 7.8
        // px give 624.
        const int width = int(view->columns() * metrics.horizontalAdvance(QLatin1Char('M')));
        const int height = view->rows() * qCeil(metrics.height());
        QVERIFY(waitForText(*view, QStringLiteral("pixels %1 %2 %3 %4")
                                       .arg(view->rows())
                                       .arg(view->columns())
                                       .arg(width)
                                       .arg(height)));
    }

    void inputMethod() {
        auto view = makeView();
        QSignalSpy ended(view->terminal(), &Terminal::finished);
        startScript(*view, QStringLiteral("printf 'ab'; read line; echo \"got:[$line]\""));
        QVERIFY(waitForText(*view, QStringLiteral("ab")));
        // The candidate window goes to the cursor's cell.
        QTRY_VERIFY(
            view->inputMethodQuery(Qt::ImCursorRectangle).toRect().contains(cellCenter(0, 2)));
        QVERIFY(view->inputMethodQuery(Qt::ImCursorRectangle).toRect().width() <=
                qCeil(QFontMetricsF(testFont()).horizontalAdvance(QLatin1Char('M'))));
        QVERIFY(view->inputMethodQuery(Qt::ImEnabled).toBool());

        const QImage before = view->grab().toImage();
        // A preedit string with no attributes is drawn over the cells from the cursor onward,
        // adding foreground pixels, but it must never enter the buffer.
        QInputMethodEvent composing(QStringLiteral("zhong"), {});
        QCoreApplication::sendEvent(view.get(), &composing);
        const QImage during = view->grab().toImage();
        QVERIFY(countPixels(during, cellRect(0, 2, 5), [](QColor c) { return c == Foreground; }) >
                countPixels(before, cellRect(0, 2, 5), [](QColor c) { return c == Foreground; }));
        QVERIFY(!view->terminal()->bufferText().contains(QStringLiteral("zhong")));

        QInputMethodEvent commit;
        // The committed string goes to the child as typed text, and the Return key then ends its
        // read.
        commit.setCommitString(QStringLiteral("中文"));
        QCoreApplication::sendEvent(view.get(), &commit);
        QTest::keyClick(view.get(), Qt::Key_Return);
        QVERIFY(ended.wait(10000));
        QVERIFY(waitForText(*view, QStringLiteral("got:[中文]")));
    }

    void bracketedPasteReachesTheChild() {
        auto view = makeView();
        // Mode 2004 turns on bracketed paste. head reads exactly 15 bytes: a six-byte opening
        // marker, "ab" with its newline sent as a carriage return, and a six-byte closing marker.
        startScript(*view, QStringLiteral("stty raw -echo; printf '\\033[?2004hready'; "
                                          "head -c 15 | od -An -tx1"));
        QVERIFY(waitForText(*view, QStringLiteral("ready")));
        QGuiApplication::clipboard()->setText(QStringLiteral("ab\n"));
        view->paste();
        QVERIFY(waitForText(*view, QStringLiteral("1b 5b 32 30 30 7e 61 62 0d 1b 5b 32 30 31 7e")));
    }

    void mouseReportsReachTheChild() {
        auto view = makeView();
        // Mode 1000 asks for button reports and mode 1006 asks for them in the SGR form. With
        // reporting on, the press goes to the child and makes no selection.
        startScript(*view, QStringLiteral("stty raw -echo; printf '\\033[?1000h\\033[?1006hready'; "
                                          "head -c 9 | od -An -tx1"));
        QVERIFY(waitForText(*view, QStringLiteral("ready")));
        const QPoint at = cellCenter(2, 4);
        sendMouse(*view, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        // ESC [ < 0 ; 5 ; 3 M: the left button at column 5, row 3.
        QVERIFY(waitForText(*view, QStringLiteral("1b 5b 3c 30 3b 35 3b 33 4d")));
        QCOMPARE(view->selectedText(), std::nullopt);
    }

    void ctrlClickOpensLinks_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("expected");
        // The parentheses and the trailing period around the address are left out of the link.
        QTest::newRow("address") << QByteArray("see (https://example.com/a?b=1). ok") << 0 << 10
                                 << QStringLiteral("https://example.com/a?b=1");
        // An OSC 8 hyperlink: the visible word "docs" opens the hidden target.
        QTest::newRow("hyperlink")
            << QByteArray("\x1b]8;;https://kelvo.test/doc\x1b\\docs\x1b]8;;\x1b\\ x") << 0 << 2
            << QStringLiteral("https://kelvo.test/doc");
        QTest::newRow("www") << QByteArray("go www.example.org now") << 0 << 5
                             << QStringLiteral("http://www.example.org");
        // A long address wrapped into the next row is one link in both rows.
        const QByteArray path(120, 'p');
        // In an 80-column view the address wraps after row 0, so column 3 of row 1 falls inside
        // the part of the path that continued onto row 1.
        QTest::newRow("wrapped address")
            << QByteArray("open https://example.com/" + path + " now") << 1 << 3
            << QStringLiteral("https://example.com/") + QString::fromLatin1(path);
        QTest::newRow("no link") << QByteArray("plain words here") << 0 << 3 << QString();
        QTest::newRow("mail hyperlink")
            << QByteArray("\x1b]8;;mailto:a@kelvo.test\x1b\\mail\x1b]8;;\x1b\\") << 0 << 1
            << QStringLiteral("mailto:a@kelvo.test");
        QTest::newRow("ftp address") << QByteArray("get ftp://files.test/x.tgz") << 0 << 8
                                     << QStringLiteral("ftp://files.test/x.tgz");
        // Addresses that would open or run local things never reach the desktop.
        QTest::newRow("file address")
            << QByteArray("see file:///etc/passwd") << 0 << 8 << QString();
        QTest::newRow("javascript hyperlink")
            << QByteArray("\x1b]8;;javascript:alert(1)\x1b\\click\x1b]8;;\x1b\\") << 0 << 1
            << QString();
        QTest::newRow("smb hyperlink")
            << QByteArray("\x1b]8;;smb://server/share\x1b\\share\x1b]8;;\x1b\\") << 0 << 1
            << QString();
        QTest::newRow("path hyperlink")
            << QByteArray("\x1b]8;;/usr/bin/xterm\x1b\\run\x1b]8;;\x1b\\") << 0 << 1 << QString();
    }

    void ctrlClickOpensLinks() {
        QFETCH(QByteArray, text);
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QString, expected);
        UrlCatcher catcher;
        // Handlers are set for the refused schemes too, so any address that got past the view's
        // check would land in catcher.opened instead of being launched.
        const QStringList schemes{"http", "https", "ftp", "mailto", "file", "javascript", "smb"};
        for (const QString& scheme : schemes)
            QDesktopServices::setUrlHandler(scheme, &catcher, "open");
        auto view = makeView();
        feed(*view, text);
        const QPoint at = cellCenter(row, column);
        // A plain click opens nothing.
        sendMouse(*view, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        sendMouse(*view, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
        QCOMPARE(catcher.opened.size(), 0);
        sendMouse(*view, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton,
                  Qt::ControlModifier);
        sendMouse(*view, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton,
                  Qt::ControlModifier);
        // The handlers are removed before the comparisons, so a failing comparison, which returns
        // from the test, cannot leave them set for later tests.
        for (const QString& scheme : schemes)
            QDesktopServices::unsetUrlHandler(scheme);
        if (expected.isEmpty()) {
            QCOMPARE(catcher.opened.size(), 0);
        } else {
            QCOMPARE(catcher.opened.size(), 1);
            QCOMPARE(catcher.opened.at(0).toString(), expected);
        }
    }

    void linksAreUnderlinedWhileCtrlIsHeld() {
        auto view = makeView();
        feed(*view, "see https://example.com/x now");
        const QImage plain = view->grab().toImage();
        sendMouse(*view, QEvent::MouseMove, cellCenter(0, 8), Qt::NoButton, Qt::NoButton,
                  Qt::ControlModifier);
        const QImage hovered = view->grab().toImage();
        const auto differs = [&](QRect area) {
            int count = 0;
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x)
                    count += hovered.pixel(x, y) != plain.pixel(x, y) ? 1 : 0;
            return count;
        };
        QVERIFY(differs(cellRect(0, 4, 21)) > 0);
        QCOMPARE(differs(cellRect(0, 0, 3)), 0);
        QCOMPARE(differs(cellRect(0, 26, 3)), 0);
        // Letting go of Ctrl takes the underline away.
        sendMouse(*view, QEvent::MouseMove, cellCenter(0, 8), Qt::NoButton, Qt::NoButton);
        // Without Ctrl, the grab must equal the first one pixel for pixel.
        QCOMPARE(view->grab().toImage(), plain);
    }

    void ctrlOverALinkShowsItsAddress_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("tip");
        QTest::newRow("address") << QByteArray("see https://example.com/x now")
                                 << QStringLiteral("https://example.com/x");
        // The program's text is shown as text, never as markup.
        QTest::newRow("markup in a hyperlink")
            << QByteArray("see \x1b]8;;https://x.test/<b>a</b>&\x1b\\link_text\x1b]8;;\x1b\\")
            << QStringLiteral("https://x.test/&lt;b&gt;a&lt;/b&gt;&amp;");
    }
    void ctrlOverALinkShowsItsAddress() {
        QFETCH(QByteArray, text);
        QFETCH(QString, tip);
        auto view = makeView();
        // The view is shown and exposed so the tooltip has an on-screen window to appear over.
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        feed(*view, text);
        sendMouse(*view, QEvent::MouseMove, cellCenter(0, 8), Qt::NoButton, Qt::NoButton);
        QVERIFY(!QToolTip::isVisible());
        sendMouse(*view, QEvent::MouseMove, cellCenter(0, 8), Qt::NoButton, Qt::NoButton,
                  Qt::ControlModifier);
        QVERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), QStringLiteral("<qt>%1</qt>").arg(tip));
        // Off the link, or Ctrl let go, the address goes away.
        sendMouse(*view, QEvent::MouseMove, cellCenter(0, 1), Qt::NoButton, Qt::NoButton,
                  Qt::ControlModifier);
        // Hiding is polled with QTRY, while showing is checked at once.
        QTRY_VERIFY(!QToolTip::isVisible());
        sendMouse(*view, QEvent::MouseMove, cellCenter(0, 8), Qt::NoButton, Qt::NoButton,
                  Qt::ControlModifier);
        QVERIFY(QToolTip::isVisible());
        sendMouse(*view, QEvent::MouseMove, cellCenter(0, 8), Qt::NoButton, Qt::NoButton);
        QTRY_VERIFY(!QToolTip::isVisible());
    }

    void theAddressGoesWithItsLink() {
        auto view = makeView();
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        feed(*view, "see https://example.com/x now");
        sendMouse(*view, QEvent::MouseMove, cellCenter(0, 8), Qt::NoButton, Qt::NoButton,
                  Qt::ControlModifier);
        QVERIFY(QToolTip::isVisible());
        // The program writes over the link while the pointer rests on it.
        feed(*view, "\x1b[H\x1b[2Kplain words");
        QTRY_VERIFY(!QToolTip::isVisible());
    }

    void glyphsStayInTheirCells_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("character");
        QTest::addColumn<int>("cells");
        // A Latin monospace font that falls back to a CJK font, and a CJK monospace font
        // whose own forms of punctuation and arrows are full width.
        for (const char* family : {"DejaVu Sans Mono", "Noto Sans Mono CJK SC"}) {
            for (const char* narrow :
                 {"“", "”", "…", "—", "·", "×", "←", "→", "⌘", "┌", "░", "⣿", "a"})
                QTest::addRow("%s %s", family, narrow) << family << narrow << 1;
            for (const char* wide : {"中", "，", "号"})
                QTest::addRow("%s %s", family, wide) << family << wide << 2;
            // A base with a combining mark: one cluster in one cell.
            QTest::addRow("%s e with acute", family) << family << "e\u0301" << 1;
        }
    }
    void glyphsStayInTheirCells() {
        QFETCH(QString, family);
        QFETCH(QString, character);
        QFETCH(int, cells);
        const auto view = makeViewIn(family, QSize(300, 120));
        if (!view)
            QSKIP("the font is not installed");
        const QFont font = view->terminalFont();
        // Hiding the cursor keeps its ink out of the count. CUP is one-based, so 2;3 places the
        // character at row 1, column 2.
        feed(*view, "\x1b[?25l\x1b[2;3H" + character.toUtf8());
        const QImage image = view->grab().toImage();
        const QRect cell = outerCellRect(1, 2, cells, font);
        const auto ink = [](QColor c) { return c != Background; };
        QVERIFY(countPixels(image, cell, ink) > 0);
        // Every non-background pixel in the whole image must lie inside the character's outer cell
        // rectangle.
        QCOMPARE(countPixels(image, image.rect(), ink), countPixels(image, cell, ink));
    }

    // A picture made for one colour is never shown for another, clusters included.
    void glyphsTakeTheirOwnColour() {
        auto view = makeView(QSize(400, 120));
        // Each of the two runs is M followed by e with a combining acute, in columns 0 to 1 and 3
        // to 4. The brightest-green pixel in each cell must be exactly that run's colour, so a
        // glyph picture reused from the other run would fail.
        feed(*view, "\x1b[?25l\x1b[38;2;0;255;0mMe\u0301 \x1b[38;2;0;255;128mMe\u0301\x1b[0m");
        const QImage image = view->grab().toImage();
        const auto brightest = [&](int column) {
            QColor best = Background;
            const QRect cell = cellRect(0, column);
            for (int y = cell.top(); y <= cell.bottom(); ++y)
                for (int x = cell.left(); x <= cell.right(); ++x)
                    if (image.pixelColor(x, y).green() > best.green())
                        best = image.pixelColor(x, y);
            return best;
        };
        for (const int column : {0, 1}) {
            QCOMPARE(brightest(column), QColor(0, 255, 0));
            QCOMPARE(brightest(column + 3), QColor(0, 255, 128));
        }
    }

    void boxFrameAndFallbackGlyphsKeepTheGrid_data() {
        QTest::addColumn<QString>("family");
        QTest::newRow("latin font with fallback") << QStringLiteral("DejaVu Sans Mono");
        QTest::newRow("cjk font") << QStringLiteral("Noto Sans Mono CJK SC");
    }
    void boxFrameAndFallbackGlyphsKeepTheGrid() {
        QFETCH(QString, family);
        const auto view = makeViewIn(family, QSize(300, 200));
        if (!view)
            QSKIP("the font is not installed");
        const QFont font = view->terminalFont();
        // The box corners sit at columns 0, 3 and 6, with a wide character at columns 4 and 5 of
        // row 1. The a after the branch on row 3 and the a after four spaces on row 5 both sit at
        // column 4. The quoted line fills nine cells.
        feed(*view, "\x1b[?25l┌──┬──┐\r\n│ab│中│\r\n└──┴──┘\r\n├── a\r\n“引号”…—·\r\n    a");
        const QImage image = view->grab().toImage();
        const auto inked = [&](int x, int y) { return image.pixelColor(x, y) != Background; };
        const auto middle = [&](int row, int column) {
            return cellRect(row, column, 1, font).center();
        };

        // The frame's lines run without a break from one corner's middle to the other's.
        for (const int row : {0, 2}) {
            QList<int> ys;
            // The inked ys are collected at the middle of column 1. Each of them must stay inked
            // all the way from the middle of column 0 to the middle of column 6, across the joint
            // at column 3.
            for (int y = cellRect(row, 1, 1, font).top(); y <= cellRect(row, 1, 1, font).bottom();
                 ++y)
                if (inked(middle(row, 1).x(), y))
                    ys.append(y);
            QVERIFY(!ys.isEmpty());
            for (const int y : ys)
                for (int x = middle(row, 0).x(); x <= middle(row, 6).x(); ++x)
                    QVERIFY2(inked(x, y),
                             qPrintable(QStringLiteral("row %1 x %2").arg(row).arg(x)));
        }
        // The same check for the verticals at columns 0, 3 and 6 of row 1, from row 0's middle
        // down to row 2's.
        for (const int column : {0, 3, 6}) {
            QList<int> xs;
            for (int x = cellRect(1, column, 1, font).left();
                 x <= cellRect(1, column, 1, font).right(); ++x)
                if (inked(x, middle(1, column).y()))
                    xs.append(x);
            QVERIFY(!xs.isEmpty());
            for (const int x : xs)
                for (int y = middle(0, column).y(); y <= middle(2, column).y(); ++y)
                    QVERIFY2(inked(x, y),
                             qPrintable(QStringLiteral("column %1 y %2").arg(column).arg(y)));
        }
        // The letter after the tree branch sits where it sits without one.
        const QRect afterBranch = outerCellRect(3, 4, 1, font);
        // The a after the branch is compared pixel for pixel with the a two rows down, which has
        // only spaces before it.
        QCOMPARE(image.copy(afterBranch),
                 image.copy(afterBranch.translated(0, 2 * afterBranch.height())));
        // The quoted line fills its nine cells and nothing beyond.
        const auto ink = [](QColor c) { return c != Background; };
        const QRect quoted = outerCellRect(4, 0, 9, font);
        QCOMPARE(countPixels(image,
                             QRect(quoted.right() + 1, quoted.top(),
                                   image.width() - quoted.right() - 1, quoted.height()),
                             ink),
                 0);
        for (int column = 0; column < 9; ++column)
            QVERIFY2(countPixels(image, cellRect(4, column, 1, font), ink) > 0,
                     qPrintable(QString::number(column)));
    }

    // Concealed text stays in the buffer, and is copied, but is drawn as blanks.
    void concealedTextIsDrawnAsBlanks_data() {
        QTest::addColumn<QByteArray>("conceal");
        QTest::newRow("plain text") << QByteArray("\x1b[8m");
        QTest::newRow("underlined and struck through text") << QByteArray("\x1b[4;9;8m");
        QTest::newRow("text on a background of its own keeps the background")
            << QByteArray("\x1b[8;41m");
    }
    void concealedTextIsDrawnAsBlanks() {
        QFETCH(QByteArray, conceal);
        auto view = makeView(QSize(300, 80));
        // SGR 28, 24, 29 and 49 cancel the concealment, the underline, the strike-through and the
        // background before the b.
        feed(*view, "\x1b[?25la" + conceal + "SECRET\x1b[28;24;29;49mb");
        // The concealed text is still in the buffer, so copying still gets it.
        QVERIFY(view->terminal()->bufferText().startsWith(QStringLiteral("aSECRETb")));
        const QImage image = view->grab().toImage();
        // One pixel is trimmed from each side to leave out edges shared with the visible a and b.
        // Every remaining pixel must equal the top-left one, so no glyph, underline or strike line
        // shows, while a background of its own stays.
        const QRect concealed = outerCellRect(0, 1, 6, testFont()).adjusted(1, 0, -1, 0);
        const QColor blank = image.pixelColor(concealed.topLeft());
        QCOMPARE(countPixels(image, concealed, [&](QColor c) { return c == blank; }),
                 concealed.width() * concealed.height());
        const auto ink = [](QColor c) { return c != Background; };
        QVERIFY(countPixels(image, cellRect(0, 0), ink) > 0);
        QVERIFY(countPixels(image, cellRect(0, 7), ink) > 0);
    }

    // What the window shows after the cursor blinks off is what a fresh paint shows: no
    // pixel of the cursor is left behind, at any fraction of a pixel the cells start at.
    void cursorBlinksOffWhole_data() {
        QTest::addColumn<int>("pointSize");
        QTest::addColumn<QByteArray>("text");
        for (const int size : {13, 15}) {
            for (const int column : {1, 2, 3, 5, 7}) {
                // A run of x characters of this length puts the cursor at that column, so it
                // starts at a different fraction of a pixel for each row.
                QTest::addRow("%d pt, column %d", size, column) << size << QByteArray(column, 'x');
            }
            // "xx" is followed by a wide character at columns 2 and 3. Moving back two columns
            // leaves the cursor on that wide character.
            QTest::addRow("%d pt, on a wide character", size) << size << QByteArray("xx中\x1b[2D");
        }
    }
    void cursorBlinksOffWhole() {
        QFETCH(int, pointSize);
        QFETCH(QByteArray, text);
        // The system's monospace font, as the theme picks it where SF Mono is missing.
        QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setPointSize(pointSize);
        auto view = makeView(QSize(300, 80), font);
        view->show();
        view->activateWindow();
        // The window must be active and focused for the cursor to blink. It is checked first in a
        // fresh grab and then on the screen.
        QVERIFY(QTest::qWaitForWindowActive(view.get()));
        view->setFocus();
        feed(*view, text);
        const auto showsCursor = [&](const QImage& image) {
            return countPixels(image, image.rect(), [](QColor c) { return c == CursorColor; }) > 0;
        };
        const auto onScreen = [&] {
            return view->screen()
                ->grabWindow(view->winId())
                .toImage()
                .convertToFormat(QImage::Format_RGB32);
        };
        QTRY_VERIFY(showsCursor(view->grab().toImage()));
        QTRY_VERIFY(showsCursor(onScreen()));
        // Waits up to three seconds for the blink to leave the cursor out of a fresh paint. The 50
        // ms wait after it gives the screen time to catch up.
        QTRY_VERIFY_WITH_TIMEOUT(!showsCursor(view->grab().toImage()), 3000);
        QTest::qWait(50);
        // Both images are converted to RGB32, so the comparison does not depend on how a window
        // capture and a widget grab store their pixels.
        QCOMPARE(onScreen(), view->grab().toImage().convertToFormat(QImage::Format_RGB32));
    }

    void floodKeepsTheWindowResponsive() {
        // `yes` writes without end; the Ctrl+C typed meanwhile must still get through.
        auto view = makeView();
        QSignalSpy ended(view->terminal(), &Terminal::finished);
        // exec makes yes the child itself, so the interrupt from Ctrl+C ends it directly, and
        // finished then carries no exit code.
        startScript(*view, QStringLiteral("exec yes flood"));
        QVERIFY(waitForText(*view, QStringLiteral("flood\nflood")));
        QTest::keyClick(view.get(), Qt::Key_C, Qt::ControlModifier);
        QVERIFY(ended.wait(10000));
        QCOMPARE(ended.at(0).at(0).value<std::optional<int>>(), std::optional<int>());
    }
};

KELVO_TEST_MAIN(TerminalViewTest)
#include "tst_terminalview.moc"
