/*
 * Tests the painter for box drawing, block element and braille characters by drawing them into
 * images and counting lit pixels. It checks `BoxDrawing::covers` at the edges of the three
 * character ranges it accepts. `draw` paints rows of characters white on black into an image sized
 * in device pixels. `deviceCell` finds the pixel rectangle of one cell, and `inked`, `inkIn` and
 * `inkBetween` measure where the ink falls. Every drawing test repeats its check for each entry of
 * `geometries`, so rounding at fractional widths and scale factors is exercised.
 */
#include "KelvoTest.h"

#include "TerminalView/BoxDrawing.h"

#include <QImage>
#include <QPainter>
#include <QtMath>

namespace {

// Cell sizes as fonts give them (fractional widths included) at several scale factors.
struct Geometry {
    qreal cellWidth;
    int cellHeight;
    qreal lineWidth;
    // Device pixel ratio: the image is this many device pixels per logical unit, while cellWidth,
    // cellHeight and lineWidth stay in logical units.
    qreal ratio;
};
// Only {14.45, 30, 2, 1} uses a line width of 2; the others vary fractional cell widths and ratios
// from 1 to 2.
const Geometry geometries[] = {
    {7.22, 15, 1, 1}, {8.4, 17, 1, 1.5}, {9.63, 19, 1, 2}, {14.45, 30, 2, 1}, {6.0, 13, 1, 1.25},
};

QString describe(const Geometry& g) {
    return QStringLiteral("cell %1x%2 at %3x").arg(g.cellWidth).arg(g.cellHeight).arg(g.ratio);
}

// Rows of characters drawn into an image in device pixels, white on black.
QImage draw(const QStringList& rows, const Geometry& g) {
    // Columns are counted in code points of the first row only, so the image is sized from that
    // row.
    const int columns = int(rows.first().toUcs4().size());
    // qCeil keeps the last cell's rounded right edge inside the image: three columns of 8.4 at 1.5
    // give 37.8, so 38 pixels, and deviceCell puts that column's last pixel at 37.
    QImage image(qCeil(columns * g.cellWidth * g.ratio),
                 qCeil(rows.size() * g.cellHeight * g.ratio), QImage::Format_RGB32);
    // With the ratio set, the painter works in logical coordinates, so each cell rectangle below
    // is given unscaled.
    image.setDevicePixelRatio(g.ratio);
    image.fill(Qt::black);
    QPainter painter(&image);
    for (int row = 0; row < rows.size(); ++row) {
        const QList<uint> text = rows.at(row).toUcs4();
        for (int column = 0; column < text.size(); ++column) {
            // Uncovered characters, such as the spaces around a test character, are left black.
            if (!BoxDrawing::covers(text.at(column)))
                continue;
            const QRectF cell(column * g.cellWidth, row * g.cellHeight, g.cellWidth, g.cellHeight);
            BoxDrawing::paint(painter, text.at(column), cell, Qt::white, g.lineWidth);
        }
    }
    return image;
}

QImage draw(char32_t c, const Geometry& g) {
    return draw({QString::fromUcs4(&c, 1)}, g);
}

// The device pixels of one cell, as the drawing rounds its edges.
QRect deviceCell(int row, int column, const Geometry& g) {
    // Both edges are rounded from the same products, so neighbouring cells share an edge value and
    // tile without gap or overlap: at 9.63 and ratio 2, column 1 runs from qRound(19.26) = 19 to
    // qRound(38.52) = 39, which gives pixels 19 to 38.
    const int left = qRound(column * g.cellWidth * g.ratio);
    const int right = qRound((column + 1) * g.cellWidth * g.ratio);
    const int top = qRound(row * g.cellHeight * g.ratio);
    const int bottom = qRound((row + 1) * g.cellHeight * g.ratio);
    // The two-point QRect constructor includes both corners, hence the -1 on the far edges.
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

bool inked(const QImage& image, int x, int y) {
    // Alpha is masked off, so any non-black pixel counts as ink, antialiased grays included.
    return (image.pixel(x, y) & 0xFFFFFF) != 0;
}

int inkIn(const QImage& image, const QRect& area) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += inked(image, x, y) ? 1 : 0;
    return count;
}

// Where the ink lies on the line of pixels from `from` to `to` (one row or one column), as
// offsets from `from`.
QList<int> inkBetween(const QImage& image, QPoint from, QPoint to) {
    // The scan runs along a row when `to` lies right of `from`, otherwise down a column; offsets
    // relative to `from` let two different cell edges be compared directly.
    const QPoint step = to.x() > from.x() ? QPoint(1, 0) : QPoint(0, 1);
    QList<int> offsets;
    int offset = 0;
    for (QPoint at = from; at.x() <= to.x() && at.y() <= to.y(); at += step, ++offset)
        if (inked(image, at.x(), at.y()))
            offsets.append(offset);
    return offsets;
}

} // namespace

class BoxDrawingTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void coversTheThreeBlocks_data() {
        QTest::addColumn<uint>("character");
        QTest::addColumn<bool>("covered");
        // Rows sit on each side of the covered ranges U+2500 to U+259F and U+2800 to U+28FF.
        QTest::newRow("before box drawing") << 0x24FFu << false;
        QTest::newRow("light horizontal") << 0x2500u << true;
        QTest::newRow("heavy up and light down") << 0x257Fu << true;
        QTest::newRow("upper half block") << 0x2580u << true;
        QTest::newRow("last quadrant") << 0x259Fu << true;
        QTest::newRow("black square") << 0x25A0u << false;
        QTest::newRow("blank braille") << 0x2800u << true;
        QTest::newRow("full braille") << 0x28FFu << true;
        QTest::newRow("after braille") << 0x2900u << false;
        QTest::newRow("letter") << uint('A') << false;
        QTest::newRow("ideograph") << 0x4E2Du << false;
    }
    void coversTheThreeBlocks() {
        QFETCH(uint, character);
        QFETCH(bool, covered);
        QCOMPARE(BoxDrawing::covers(character), covered);
    }

    // Every character, in the middle of a 3x3 block of cells: ink in its own cell only.
    void inkStaysInItsCell() {
        for (const Geometry& g : geometries) {
            for (char32_t c = 0x2500; c <= 0x28FF; ++c) {
                if (!BoxDrawing::covers(c))
                    continue;
                const QString blank(3, QLatin1Char(' '));
                const QString middle =
                    QLatin1Char(' ') + QString::fromUcs4(&c, 1) + QLatin1Char(' ');
                // Blank neighbours on all sides make any ink that spills out of the middle cell
                // show up in the whole-image count.
                const QImage image = draw({blank, middle, blank}, g);
                const QRect cell = deviceCell(1, 1, g);
                const int inside = inkIn(image, cell);
                const int all = inkIn(image, image.rect());
                const QString what = QStringLiteral("U+%1, %2")
                                         .arg(uint(c), 4, 16, QLatin1Char('0'))
                                         .arg(describe(g));
                QVERIFY2(all == inside, qPrintable(what));
                // Of all covered characters, only the blank braille pattern U+2800 is expected to
                // draw nothing.
                QVERIFY2((inside > 0) == (c != 0x2800), qPrintable(what));
            }
        }
    }

    void linesMeetAcrossCells_data() {
        QTest::addColumn<QString>("pair");
        QTest::addColumn<bool>("sideBySide"); // else the first above the second
        // In each pair the first character's right edge meets the second's left edge, for example
        // "┌─".
        const char* beside[] = {"┌─", "─┐", "├─", "─┤", "┬─", "┼┼", "━┓", "┏━", "╔═", "═╗",
                                "╠═", "═╬", "╒═", "╤═", "╭─", "─╮", "╰─", "─╯", "─╴", "╶─",
                                "─┄", "━╸", "╼━", "╥─", "╫─", "▀▀", "▄▄", "█▌"};
        for (const char* pair : beside)
            QTest::newRow(pair) << QString::fromUtf8(pair) << true;
        const char* above[] = {"┌│", "│└", "┬│", "║╚", "╔║", "╭│", "│╰", "┃┗", "┏┃",
                               "╥║", "║╨", "╤│", "│╧", "╪│", "╫║", "│┆", "█▀", "▄█"};
        for (const char* pair : above)
            QTest::newRow(pair) << QString::fromUtf8(pair) << false;
    }
    void linesMeetAcrossCells() {
        QFETCH(QString, pair);
        QFETCH(bool, sideBySide);
        for (const Geometry& g : geometries) {
            if (sideBySide) {
                const QImage image = draw({pair}, g);
                const QRect first = deviceCell(0, 0, g);
                const QRect second = deviceCell(0, 1, g);
                // The last pixel column of the first cell must be inked at exactly the same
                // offsets as the first column of the second, so a line leaves and enters at the
                // same height and thickness.
                const QList<int> leaving = inkBetween(image, first.topRight(), first.bottomRight());
                const QList<int> entering =
                    inkBetween(image, second.topLeft(), second.bottomLeft());
                QVERIFY2(!leaving.isEmpty(), qPrintable(describe(g)));
                QVERIFY2(leaving == entering, qPrintable(describe(g)));
            } else {
                // Stacked pairs are split into two one-character rows; the bottom row of the first
                // cell is compared with the top row of the second.
                const QImage image = draw({pair.left(1), pair.mid(1)}, g);
                const QRect first = deviceCell(0, 0, g);
                const QRect second = deviceCell(1, 0, g);
                const QList<int> leaving =
                    inkBetween(image, first.bottomLeft(), first.bottomRight());
                const QList<int> entering = inkBetween(image, second.topLeft(), second.topRight());
                QVERIFY2(!leaving.isEmpty(), qPrintable(describe(g)));
                QVERIFY2(leaving == entering, qPrintable(describe(g)));
            }
        }
    }

    // A double line's two strokes stay apart, and a light line is thinner than a heavy one.
    void weightsDiffer() {
        for (const Geometry& g : geometries) {
            const QRect cell = deviceCell(0, 0, g);
            // A vertical scan through the cell's centre column crosses each horizontal stroke
            // once.
            const QPoint top(cell.center().x(), cell.top());
            const QPoint bottom(cell.center().x(), cell.bottom());
            const QList<int> light = inkBetween(draw(0x2500, g), top, bottom);
            const QList<int> heavy = inkBetween(draw(0x2501, g), top, bottom);
            const QList<int> doubled = inkBetween(draw(0x2550, g), top, bottom);
            QVERIFY2(heavy.size() > light.size(), qPrintable(describe(g)));
            // A double line is expected to use exactly two light strokes' worth of pixels.
            QCOMPARE(doubled.size(), 2 * light.size());
            // The span from first to last inked offset exceeds the count only if an unlit gap lies
            // between the strokes: strokes at offsets 5 and 8 span 4 pixels but ink only 2.
            QVERIFY2(doubled.last() - doubled.first() + 1 > doubled.size(),
                     qPrintable(describe(g)));
        }
    }

    // Halves and quadrants that make up a cell cover it exactly once.
    void blocksTileTheCell_data() {
        QTest::addColumn<QString>("parts");
        QTest::newRow("upper and lower half") << QStringLiteral("▀▄");
        QTest::newRow("left and right half") << QStringLiteral("▌▐");
        QTest::newRow("four quadrants") << QStringLiteral("▘▝▖▗");
        QTest::newRow("two diagonal quadrant pairs") << QStringLiteral("▚▞");
        QTest::newRow("three quadrants and the fourth") << QStringLiteral("▙▝");
        QTest::newRow("upper eighth and lower seven") << QStringLiteral("▔▇");
        QTest::newRow("left seven eighths and right eighth") << QStringLiteral("▉▕");
        QTest::newRow("full block") << QStringLiteral("█");
    }
    void blocksTileTheCell() {
        QFETCH(QString, parts);
        for (const Geometry& g : geometries) {
            const QRect cell = deviceCell(0, 0, g);
            // Cell (0,0) starts at the pixel origin, so image coordinates index this list
            // directly.
            QList<int> coverage(cell.width() * cell.height());
            // Each part is drawn alone and its ink added; every pixel must end at exactly 1, so
            // the parts neither leave a gap nor overlap.
            for (const uint c : parts.toUcs4()) {
                const QImage image = draw(char32_t(c), g);
                for (int y = cell.top(); y <= cell.bottom(); ++y)
                    for (int x = cell.left(); x <= cell.right(); ++x)
                        coverage[y * cell.width() + x] += inked(image, x, y) ? 1 : 0;
            }
            QVERIFY2(std::all_of(coverage.cbegin(), coverage.cend(), [](int n) { return n == 1; }),
                     qPrintable(describe(g)));
        }
    }

    // From one eighth to the full block; a narrow cell may round two steps to one width.
    void eighthsGrow() {
        for (const Geometry& g : geometries) {
            const QRect cell = deviceCell(0, 0, g);
            int lower = 0;
            int left = 0;
            for (int k = 1; k <= 8; ++k) {
                // 0x2580 + k runs from the lower one eighth U+2581 up to the full block U+2588,
                // and 0x2590 - k runs from the left one eighth U+258F down to the same full block,
                // so both sequences end on an identical drawing.
                const int nowLower = inkIn(draw(char32_t(0x2580 + k), g), cell);
                const int nowLeft = inkIn(draw(char32_t(0x2590 - k), g), cell);
                // Lower blocks must grow strictly at every step, while left blocks may stay equal
                // across a step when a narrow cell rounds two widths alike.
                QVERIFY2(nowLower > lower && nowLeft >= left && nowLeft > 0,
                         qPrintable(describe(g)));
                lower = nowLower;
                left = nowLeft;
            }
            // The last step is the full block, which must fill every pixel of the cell.
            QCOMPARE(lower, cell.width() * cell.height());
            QCOMPARE(left, lower);
        }
    }

    void shadesDarken() {
        const Geometry& g = geometries[0];
        // Only the first geometry is used; the centre pixel's gray must rise strictly from light
        // through medium and dark shade to the full block.
        const QPoint middle = deviceCell(0, 0, g).center();
        int previous = 0;
        for (const char32_t c : {U'░', U'▒', U'▓', U'█'}) {
            const int gray = qGray(draw(c, g).pixel(middle));
            QVERIFY(gray > previous);
            previous = gray;
        }
    }

    // Dots 1, 2, 3, 7 run down the left column and 4, 5, 6, 8 down the right; all eight
    // together are the eight single dots.
    void brailleDots() {
        // Indexed by bit: bit 0 is dot 1 and bit 7 is dot 8, giving each dot's column in halves
        // and row in quarters of the cell.
        static const int columnOf[8] = {0, 0, 0, 1, 1, 1, 0, 1};
        static const int rowOf[8] = {0, 1, 2, 0, 1, 2, 3, 3};
        for (const Geometry& g : geometries) {
            const QRect cell = deviceCell(0, 0, g);
            QImage together(draw(char32_t(0x28FF), g));
            QImage singles(together.size(), QImage::Format_RGB32);
            singles.fill(Qt::black);
            for (int bit = 0; bit < 8; ++bit) {
                // Adding a single bit to U+2800 gives the pattern with just that one dot.
                const QImage dot = draw(char32_t(0x2800 + (1 << bit)), g);
                // The expected region is a half-width, quarter-height slot found by integer
                // division: at 9.63 and ratio 2 the cell is 19 by 38 pixels, so dot 8 gets x 9, y
                // 28, size 9 by 9.
                const QRect quarter(cell.left() + cell.width() * columnOf[bit] / 2,
                                    cell.top() + cell.height() * rowOf[bit] / 4, cell.width() / 2,
                                    cell.height() / 4);
                QVERIFY2(inkIn(dot, quarter) > 0, qPrintable(describe(g)));
                // Every inked pixel of the single dot must lie within its slot.
                QCOMPARE(inkIn(dot, quarter), inkIn(dot, dot.rect()));
                for (int y = 0; y < dot.height(); ++y)
                    for (int x = 0; x < dot.width(); ++x)
                        if (inked(dot, x, y))
                            singles.setPixel(x, y, 0xFFFFFFFF);
            }
            // The drawn image carries the geometry's ratio while `singles` has ratio 1; resetting
            // it leaves the comparison to size, format and pixels.
            together.setDevicePixelRatio(1);
            QCOMPARE(singles, together);
        }
    }
};

KELVO_TEST_MAIN(BoxDrawingTest)
#include "tst_boxdrawing.moc"
