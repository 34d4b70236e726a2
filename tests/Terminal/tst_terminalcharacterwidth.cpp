/*
 * Checks characterWidth, the number of grid cells a code point takes, in two ways: against a
 * hand-picked table of characters with their expected widths, and by sweeping every printable code
 * point and comparing it with the C library's wcwidth(). The unicode15 ranges are the one
 * allowance in that sweep, consulted only for characters wcwidth() cannot classify. initTestCase
 * must set a UTF-8 locale before the sweep runs, since wcwidth() answers according to LC_CTYPE.
 */
#include "KelvoTest.h"

#include "Terminal/TerminalCharacterWidth.h"

#include <clocale>
#include <wchar.h>

class TerminalCharacterWidthTest : public QObject {
    Q_OBJECT

    struct Range {
        // first and last are inclusive bounds, so a single character has both equal.
        char32_t first;
        char32_t last;
        // The width every character in the range must report.
        int width;
    };

    // Characters that Unicode 15 added and glibc 2.36 (Unicode 14) does not know yet: the only
    // places where the widths may differ from its wcwidth().
    static constexpr Range unicode15[] = {
        {0x0ECE, 0x0ECE, 0},   {0x10EFD, 0x10EFF, 0}, {0x11241, 0x11241, 0}, {0x11F00, 0x11F01, 0},
        {0x11F36, 0x11F3A, 0}, {0x11F40, 0x11F40, 0}, {0x11F42, 0x11F42, 0}, {0x13439, 0x13440, 0},
        {0x13447, 0x13455, 0}, {0x1B132, 0x1B132, 2}, {0x1B155, 0x1B155, 2}, {0x1E08F, 0x1E08F, 0},
        {0x1E4EC, 0x1E4EF, 0}, {0x1F6DC, 0x1F6DC, 2}, {0x1FA75, 0x1FA77, 2}, {0x1FA87, 0x1FA88, 2},
        {0x1FAAD, 0x1FAAF, 2}, {0x1FABB, 0x1FABD, 2}, {0x1FABF, 0x1FABF, 2}, {0x1FACE, 0x1FACF, 2},
        {0x1FADA, 0x1FADB, 2}, {0x1FAE8, 0x1FAE8, 2}, {0x1FAF7, 0x1FAF8, 2}, {0x2B739, 0x2B739, 2},
        {0x31350, 0x323AF, 2},
    };

    // Scans unicode15 for the range holding character and passes only when width equals that
    // range's width. A character outside all ranges gets false, so it is never excused. For
    // example, 0x1FA76 lies in {0x1FA75, 0x1FA77, 2} and passes only with width 2.
    static bool addedInUnicode15(char32_t character, int width) {
        for (const Range& range : unicode15) {
            if (character >= range.first && character <= range.last)
                return width == range.width;
        }
        return false;
    }

private Q_SLOTS:
    // wcwidth() answers according to LC_CTYPE, so the sweep needs a UTF-8 locale; QVERIFY stops
    // the run here when C.UTF-8 cannot be set.
    void initTestCase() { QVERIFY(std::setlocale(LC_ALL, "C.UTF-8")); }

    void representative_data() {
        // Code points travel as uint in the data column and are cast back to char32_t in
        // representative().
        QTest::addColumn<uint>("character");
        QTest::addColumn<int>("width");
        const struct {
            const char* name;
            char32_t character;
            int width;
        } rows[] = {
            {"ASCII letter", U'a', 1},
            {"Latin-1 letter", U'é', 1},
            {"no-break space", 0xA0, 1},
            {"soft hyphen", 0xAD, 1},
            {"combining acute", 0x301, 0},
            {"combining enclosing circle", 0x20DD, 0},
            {"Greek", U'λ', 1},
            {"Arabic number sign", 0x600, 1},
            {"Devanagari vowel sign", 0x941, 0},
            {"Hangul choseong", 0x1100, 2},
            {"Hangul jungseong first", 0x1160, 0},
            {"Hangul jongseong last", 0x11FF, 0},
            {"Hangul jungseong extended", 0xD7B0, 0},
            {"zero width space", 0x200B, 0},
            {"zero width joiner", 0x200D, 0},
            {"word joiner", 0x2060, 0},
            {"line separator", 0x2028, 1},
            {"box drawing", 0x2500, 1},
            {"watch emoji", 0x231A, 2},
            {"sun, text presentation", 0x2600, 1},
            {"ideographic space", 0x3000, 2},
            {"ideographic half fill space", 0x303F, 1},
            {"combining kana voiced mark", 0x3099, 0},
            {"hiragana", U'あ', 2},
            {"CJK ideograph", U'中', 2},
            {"Hangul syllable", U'한', 2},
            {"private use", 0xE000, 1},
            {"variation selector 16", 0xFE0F, 0},
            {"byte order mark", 0xFEFF, 0},
            {"fullwidth A", 0xFF21, 2},
            {"halfwidth katakana", 0xFF71, 1},
            {"replacement character", 0xFFFD, 1},
            {"regional indicator", 0x1F1E6, 1},
            {"grinning face", 0x1F600, 2},
            {"skin tone modifier", 0x1F3FB, 2},
            {"CJK extension B", 0x20000, 2},
            {"tag character", 0xE0041, 0},
            {"variation selector 17", 0xE0100, 0},
            {"plane 15 private use", 0xF0000, 1},
            {"last code point", 0x10FFFF, 1},
            {"Unicode 15 emoji", 0x1FA75, 2},
            {"Unicode 15 CJK extension H", 0x31350, 2},
            {"Unicode 15 Lao mark", 0xECE, 0},
        };
        // Each row's name becomes the data tag, so a failure names the character that went wrong.
        for (const auto& row : rows)
            QTest::newRow(row.name) << uint(row.character) << row.width;
    }

    void representative() {
        QFETCH(uint, character);
        QFETCH(int, width);
        QCOMPARE(characterWidth(char32_t(character)), width);
    }

    void agreesWithGlibc() {
        // Controls and surrogates never reach the grid; a character glibc calls unprintable
        // (unassigned) takes one cell.
        QStringList disagreements;
        // Walks every code point from space up to U+10FFFF, more than a million calls, and
        // collects each mismatch instead of stopping at the first one.
        for (char32_t c = 0x20; c <= 0x10FFFF; ++c) {
            // 0x7F to 0x9F are DEL and the C1 controls; 0xD800 to 0xDFFF are surrogates, not
            // characters.
            if ((c >= 0x7F && c < 0xA0) || (c >= 0xD800 && c <= 0xDFFF))
                continue;
            const int glibc = wcwidth(wchar_t(c));
            const int width = characterWidth(c);
            // A negative wcwidth() marks a character glibc calls unprintable, which is expected to
            // take one cell. So glibc -1 with width 1 passes, and otherwise the two widths must be
            // equal.
            if (width == (glibc < 0 ? 1 : glibc))
                continue;
            // A width that differs is excused only where glibc does not know the character and the
            // unicode15 table gives exactly that width. A mismatch on a character glibc does know
            // is never excused.
            if (glibc < 0 && addedInUnicode15(c, width))
                continue;
            // The code point is written in lowercase hex padded to at least four digits, for
            // example U+0ece: 0, glibc -1.
            const QString line = QStringLiteral("U+%1: %2, glibc %3")
                                     .arg(uint(c), 4, 16, QLatin1Char('0'))
                                     .arg(width)
                                     .arg(glibc);
            disagreements << line;
        }
        // Only the first 50 mismatches are printed, but the comparison below fails on the full
        // count.
        if (!disagreements.isEmpty())
            qWarning("%s", qPrintable(disagreements.mid(0, 50).join(QLatin1Char('\n'))));
        QCOMPARE(disagreements.size(), 0);
    }
};

KELVO_TEST_MAIN(TerminalCharacterWidthTest)
#include "tst_terminalcharacterwidth.moc"
