// The colours programs set and ask for (OSC 4, 10, 11, 12 and their resets) and the X11
// notation they are written in.
#include "KelvoTest.h"

#include "Terminal/TerminalEmulator.h"
#include "Terminal/TerminalXColor.h"

class TerminalColorsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row holds the text given to parseXColor, whether it must parse, and the expected ARGB
    // value.
    void parse_data() {
        QTest::addColumn<QByteArray>("color");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<quint32>("rgb");
        // Parsed colours come back opaque, so the expected value gets alpha 0xFF000000 ORed in.
        const auto valid = [](const char* color, quint32 rgb) {
            QTest::newRow(color) << QByteArray(color) << true << (0xFF000000u | rgb);
        };
        const auto invalid = [](const char* name, const char* color) {
            QTest::newRow(name) << QByteArray(color) << false << 0u;
        };
        // rgb: channels scale from their own width; # channels are the high bits.
        valid("rgb:f/0/0", 0xFF0000);
        // A one-digit channel scales by repeating the digit, so 1 becomes 0x11 and f becomes 0xFF.
        valid("rgb:1/2/3", 0x112233);
        valid("rgb:ff/80/00", 0xFF8000);
        // Three-digit channels scale from 0xFFF to 0xFF: 0x123 of 0xFFF is 0x12 of 0xFF, 0x456
        // gives 0x45 and 0x789 gives 0x78.
        valid("rgb:123/456/789", 0x124578);
        valid("rgb:ffff/8080/0000", 0xFF8000);
        valid("rgb:FfFf/a0A0/0", 0xFFA000);
        // # keeps only the high bits, so a one-digit f becomes 0xF0, where rgb:f/0/0 gives 0xFF.
        valid("#f00", 0xF00000);
        valid("#102030", 0x102030);
        // With three or four digits a channel, # keeps the top two: 111 and 1111 both give 0x11.
        valid("#111222333", 0x112233);
        valid("#111122223333", 0x112233);
        invalid("empty", "");
        invalid("rgb without channels", "rgb:");
        invalid("two channels", "rgb:1/2");
        invalid("four channels", "rgb:1/2/3/4");
        invalid("empty channel", "rgb:1//3");
        // An rgb: channel takes at most four hex digits.
        invalid("five digits", "rgb:12345/1/1");
        invalid("not hex", "rgb:g/0/0");
        invalid("# alone", "#");
        // # splits its digits evenly over three channels, so their count must be a multiple of
        // three; five is not.
        invalid("# of five digits", "#12345");
        invalid("# not hex", "#ggg");
        // X11 colour names in any case, and the device-independent forms, as xterm on an X
        // server that tells nothing of its screen shows them.
        valid("red", 0xFF0000);
        valid("Dark Slate Gray", 0x2F4F4F);
        valid("DARKSLATEGRAY", 0x2F4F4F);
        valid("x11 green", 0x00FF00);
        valid("RebeccaPurple", 0x663399);
        valid("rgbi:1/0.5/0", 0xFFBB00);
        valid("rgbi:0.25/0/1", 0x9300FF);
        valid("RGBi:.5/1e-1/0", 0xC16300);
        valid("CIEXYZ:0.5/0.5/0.5", 0xDDB5A0);
        valid("ciexyz:0/0/0", 0x000000);
        valid("CIExyY:0.3127/0.329/0.5", 0xCEBAA6);
        valid("CIEuvY:0.2/0.45/0.5", 0xD1B6B7);
        valid("CIELab:50/0/0", 0x837D7E);
        valid("CIELab:100/0/0", 0xFFFFFF);
        valid("CIELab:0/0/0", 0x000000);
        valid("CIELuv:50/0/0", 0x837D7E);
        valid("TekHVC:0/50/10", 0x99767B);
        valid("TekHVC:120/50/30", 0x518B56);
        valid("TekHVC:200/60/5", 0x8E9698);
        // Names are matched as written: a leading blank or a doubled blank is not skipped.
        invalid("a name with a blank before", " red");
        invalid("a name with its blanks doubled", "dark  slate gray");
        invalid("a name not known", "reddish");
        invalid("rgbi with two numbers", "rgbi:1/1");
        invalid("rgbi with a word", "rgbi:1/x/1");
        // Values beyond their range are rejected rather than clamped.
        invalid("luminance beyond white", "CIEXYZ:2/2/2");
        invalid("lightness beyond 100", "CIELab:120/0/0");
    }

    void parse() {
        QFETCH(QByteArray, color);
        QFETCH(bool, valid);
        QFETCH(quint32, rgb);
        // has_value() must match valid; the value itself is compared only for colours that parse.
        const std::optional<quint32> parsed = parseXColor(color);
        QCOMPARE(parsed.has_value(), valid);
        if (valid)
            QCOMPARE(*parsed, rgb);
    }

    void format() {
        // formatXColor drops alpha and writes each channel in 16 bits by repeating its byte, 0x12
        // as 1212, so parseXColor reads the same 8-bit value back.
        QCOMPARE(formatXColor(0xFF123456), QByteArray("rgb:1212/3434/5656"));
        QCOMPARE(formatXColor(0xFF00FF80), QByteArray("rgb:0000/ffff/8080"));
        QCOMPARE(*parseXColor(formatXColor(0xFFABCDEF)), 0xFFABCDEFu);
    }

    void themeColoursAreExact() {
        // The theme gives 8-bit colours as c * 257 a channel; they come back exactly.
        QCOMPARE((TerminalColor{0x1C1C, 0x1D1D, 0x2121}.toRgb()), 0xFF1C1D21u);
        QCOMPARE((TerminalColor{0xFFFF, 0, 0x8080}.toRgb()), 0xFFFF0080u);
    }

    void aColourNameSetsTheBackground() {
        TerminalEmulator emulator(5, 10);
        QByteArray replies;
        connect(&emulator, &TerminalEmulator::answer,
                [&](const QByteArray& bytes) { replies += bytes; });
        // OSC 11 sets the background from a colour name and then asks for it. The reply ends in ST
        // like the query and gives each channel in 16 bits.
        emulator.feed("\x1b]11;red\x1b\\\x1b]11;?\x1b\\");
        QCOMPARE(replies, QByteArray("\x1b]11;rgb:ffff/0000/0000\x1b\\"));
    }

    void aChangedColourRepaintsEverything() {
        TerminalEmulator emulator(5, 10);
        emulator.takeDamage();
        // A query leaves the palette alone and must not mark the whole screen for repainting.
        emulator.feed("\x1b]4;1;?\a");
        QVERIFY(!emulator.takeDamage().everything);
        emulator.feed("\x1b]4;1;#00ff00\a");
        // Setting palette entry 1 marks everything damaged.
        QVERIFY(emulator.takeDamage().everything);
        QCOMPARE(emulator.palette().indexed(1), 0xFF00FF00u);
        // OSC 104 with an index resets that one entry to the theme palette's value.
        emulator.feed("\x1b]104;1\a");
        QVERIFY(emulator.takeDamage().everything);
        QCOMPARE(emulator.palette().indexed(1), emulator.themePalette().indexed(1));
    }

    void theThemeReplacesWhatProgramsSet() {
        TerminalEmulator emulator(5, 10);
        TerminalPalette theme;
        theme.setBackground(0xFF102030);
        theme.setCursor(0xFF405060);
        emulator.setThemePalette(theme);
        // A program overrides both the theme's background and palette entry 7.
        emulator.feed("\x1b]11;#ffffff\a\x1b]4;7;#000000\a");
        QCOMPARE(emulator.palette().background(), 0xFFFFFFFFu);
        // Resets go back to the theme's colours, not xterm's.
        emulator.feed("\x1b]111\a");
        QCOMPARE(emulator.palette().background(), 0xFF102030u);
        emulator.feed("\x1b]11;#ffffff\a");
        // Setting the theme again drops every change programs made, so the whole palette equals
        // the theme.
        emulator.setThemePalette(theme);
        QCOMPARE(emulator.palette(), theme);
    }
};

KELVO_TEST_MAIN(TerminalColorsTest)
#include "tst_terminalcolors.moc"
