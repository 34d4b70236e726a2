/*
 * Tests the terminal theme: the 16-entry palette, the background and foreground colors, the rule
 * that turns the font-size preference into a font, and how Theme::apply puts that font and those
 * colors onto a TerminalView. init clears the fontSize preference before every test. Tests that
 * set a size therefore start from nothing, and the no-preference test sees 0. The view tests build
 * a Terminal and a TerminalView and size the view before applying the theme. Colors are then read
 * back from real pixels of a grabbed image, and the grid from columns() and rows().
 */
#include "KelvoTest.h"

#include "Models/Prefs.h"
#include "SessionsPane/Theme.h"
#include "Terminal/Terminal.h"
#include "TerminalView/TerminalView.h"

#include <QFontDatabase>

class ThemeTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void palette_data();
    void palette();
    void colorsAreMadeOnce();
    void colorValues_data();
    void colorValues();
    void fontRule_data();
    void fontRule();
    void fontWithoutPreferenceKeepsDefaultSize();
    void applySetsTheFont();
    void applyPaintsThemeColors_data();
    void applyPaintsThemeColors();
    void fontChangeChangesColumnsAndRows();
};

void ThemeTest::init() {
    // Without this, a size set by one test would carry into the next, and
    // fontWithoutPreferenceKeepsDefaultSize could not expect fontSize() to be 0.
    Prefs::d().remove(QStringLiteral("fontSize"));
}

void ThemeTest::palette_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<TerminalColor>("expected");
    // Each 16-bit component repeats its 8-bit value in both bytes, so 0x1C1C stands for 0x1C = 28.
    // That is why palette 0 later matches the background's rounded 28, 29, 33.
    QTest::newRow("0 black") << 0 << TerminalColor{0x1C1C, 0x1D1D, 0x2121};
    QTest::newRow("1 red") << 1 << TerminalColor{0xE0E0, 0x6C6C, 0x7575};
    QTest::newRow("7 white") << 7 << TerminalColor{0xC8C8, 0xCCCC, 0xD4D4};
    QTest::newRow("8 bright black") << 8 << TerminalColor{0x5C5C, 0x6363, 0x7070};
    QTest::newRow("12 bright blue") << 12 << TerminalColor{0x8080, 0xC0C0, 0xFFFF};
    QTest::newRow("15 bright white") << 15 << TerminalColor{0xFFFF, 0xFFFF, 0xFFFF};
}

void ThemeTest::palette() {
    QFETCH(int, index);
    QFETCH(TerminalColor, expected);
    const QList<TerminalColor> colors = Theme::palette();
    // The size check runs for every row, so a palette longer or shorter than 16 fails even where
    // the indexed entry is right.
    QCOMPARE(colors.size(), 16);
    QCOMPARE(colors.at(index), expected);
}

void ThemeTest::colorsAreMadeOnce() {
    // Comparing addresses, not values, shows that each accessor returns a reference to one lasting
    // object rather than a fresh QColor per call.
    QCOMPARE(&Theme::background(), &Theme::background());
    QCOMPARE(&Theme::foreground(), &Theme::foreground());
    QVERIFY(&Theme::background() != &Theme::foreground());
}

void ThemeTest::colorValues_data() {
    QTest::addColumn<QColor>("color");
    QTest::addColumn<QList<double>>("components");
    QTest::addColumn<QList<int>>("rounded");
    // Rounding to 8 bits: 0.11 × 255 = 28.05 gives 28, 0.115 × 255 = 29.325 gives 29, and 0.13 ×
    // 255 = 33.15 gives 33.
    QTest::newRow("background") << Theme::background() << QList<double>{0.11, 0.115, 0.13}
                                << QList<int>{28, 29, 33};
    // 0.86 × 255 = 219.3 gives 219, 0.87 × 255 = 221.85 gives 222, and 0.89 × 255 = 226.95 gives
    // 227.
    QTest::newRow("foreground") << Theme::foreground() << QList<double>{0.86, 0.87, 0.89}
                                << QList<int>{219, 222, 227};
}

void ThemeTest::colorValues() {
    QFETCH(QColor, color);
    QFETCH(QList<double>, components);
    QFETCH(QList<int>, rounded);
    // Requiring the Rgb spec means the float components below are the stored values, not ones
    // converted from another color model.
    QCOMPARE(color.spec(), QColor::Rgb);
    QVERIFY(qAbs(color.redF() - components[0]) < 1e-4);
    QVERIFY(qAbs(color.greenF() - components[1]) < 1e-4);
    QVERIFY(qAbs(color.blueF() - components[2]) < 1e-4);
    QCOMPARE(color.alphaF(), 1.0f);
    // The integer check pins down how the float values round, which the pixel tests rely on when
    // they compare against QColor(28, 29, 33).
    QCOMPARE((QList<int>{color.red(), color.green(), color.blue()}), rounded);
}

void ThemeTest::fontRule_data() {
    QTest::addColumn<double>("size");
    QTest::newRow("default 13") << 13.0;
    QTest::newRow("smallest 9") << 9.0;
    QTest::newRow("largest 32") << 32.0;
    // 12.5 must come back as 12.5 from pointSizeF, so the rule may not round the preference to
    // whole points.
    QTest::newRow("fraction kept") << 12.5;
}

void ThemeTest::fontRule() {
    QFETCH(double, size);
    Prefs::setFontSize(size);
    const QFont font = Theme::terminalFont();
    QCOMPARE(font.pointSizeF(), size);
    // Where the preferred family is installed, only the family and size are checked. Elsewhere the
    // result must equal the system fixed font exactly.
    if (QFontDatabase::hasFamily(QStringLiteral("SF Mono"))) {
        QCOMPARE(font.family(), QStringLiteral("SF Mono"));
        return;
    }
    // Whatever the machine's fixed font is, and whether Qt finds its glyphs of one width:
    // the rule takes it as it stands, only at the size and the regular weight.
    QFont expected = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    expected.setWeight(QFont::Normal);
    expected.setPointSizeF(size);
    QCOMPARE(font, expected);
    QCOMPARE(font.family(), expected.family());
    QCOMPARE(font.weight(), QFont::Normal);
}

void ThemeTest::fontWithoutPreferenceKeepsDefaultSize() {
    // This holds only because init removed the preference, so a missing key reads as 0.
    QCOMPARE(Prefs::fontSize(), 0.0);
    const QFont font = Theme::terminalFont();
    // A size of 0 must not reach the font: it keeps a positive size, which is the fixed font's own
    // when the preferred family is missing.
    QVERIFY(font.pointSizeF() > 0);
    if (!QFontDatabase::hasFamily(QStringLiteral("SF Mono")))
        QCOMPARE(font.pointSizeF(),
                 QFontDatabase::systemFont(QFontDatabase::FixedFont).pointSizeF());
}

void ThemeTest::applySetsTheFont() {
    Prefs::setFontSize(15);
    Terminal terminal;
    TerminalView view(&terminal);
    // The view is sized before apply, so the columns and rows checked below come from a real area
    // divided by the new font's cell size.
    view.resize(800, 500);
    Theme::apply(&view);
    QCOMPARE(view.terminalFont().family(), Theme::terminalFont().family());
    QCOMPARE(view.terminalFont().pointSizeF(), 15.0);
    QCOMPARE(view.terminalFont().weight(), Theme::terminalFont().weight());
    QVERIFY(view.columns() > 0);
    QVERIFY(view.rows() > 0);
}

void ThemeTest::applyPaintsThemeColors_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QColor>("expected");
    QTest::newRow("default background") << QByteArray("    ") << QColor(28, 29, 33);
    // SGR 104 selects bright background color 4, which is palette entry 8 + 4 = 12. Likewise, 41
    // selects entry 1 and 40 selects entry 0.
    QTest::newRow("palette 12 (bright blue)")
        << QByteArray("\x1b[104m    ") << QColor(0x80, 0xC0, 0xFF);
    QTest::newRow("palette 1 (red)") << QByteArray("\x1b[41m    ") << QColor(0xE0, 0x6C, 0x75);
    QTest::newRow("palette 0 (black)") << QByteArray("\x1b[40m    ") << QColor(0x1C, 0x1D, 0x21);
}

void ThemeTest::applyPaintsThemeColors() {
    QFETCH(QByteArray, text);
    QFETCH(QColor, expected);
    Prefs::setFontSize(13);
    Terminal terminal;
    TerminalView view(&terminal);
    view.resize(800, 500);
    Theme::apply(&view);
    // The four spaces take the current background, so the first cells are painted in the palette
    // color even though they show no glyphs.
    terminal.feed(QByteArrayView(text));
    // The first cell's corner: the cursor stands further right.
    const QImage image = view.grab().toImage();
    QCOMPARE(QColor(image.pixel(1, 1)), expected);
    // The bottom-right pixel lies beyond any written text, so it must show the theme's default
    // background whatever color the first cells took.
    QCOMPARE(QColor(image.pixel(image.width() - 2, image.height() - 2)), QColor(28, 29, 33));
}

void ThemeTest::fontChangeChangesColumnsAndRows() {
    Prefs::setFontSize(10);
    Terminal terminal;
    TerminalView view(&terminal);
    view.resize(800, 500);
    Theme::apply(&view);
    const int columns = view.columns();
    const int rows = view.rows();
    Prefs::setFontSize(20);
    // Setting the font directly, without apply, must also recompute the grid. At size 20 fewer
    // cells fit into 800 × 500 than at 10.
    view.setTerminalFont(Theme::terminalFont());
    QVERIFY2(view.columns() < columns, qPrintable(QString::number(view.columns())));
    QVERIFY2(view.rows() < rows, qPrintable(QString::number(view.rows())));
    Prefs::setFontSize(10);
    Theme::apply(&view);
    // Going back to size 10 gives exactly the first counts, so the grid depends only on the
    // current font and the view size, not on earlier fonts.
    QCOMPARE(view.columns(), columns);
    QCOMPARE(view.rows(), rows);
}

KELVO_TEST_MAIN(ThemeTest)
#include "tst_theme.moc"
