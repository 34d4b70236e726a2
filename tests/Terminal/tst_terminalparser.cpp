/*
 * Tests TerminalParser by feeding it byte strings and comparing the handler calls it makes against
 * expected lists. Recorder writes each call as one text line. scripts() checks every table row
 * three ways: fed whole, fed one byte at a time, and split in two at every byte position. This
 * means parser state must carry across feed() calls without changing what is dispatched. The other
 * tests use small local handlers to check parameter capacity, TerminalParameters::at(), the string
 * length limit, batching of text calls, reset(), and a long flood of requests.
 */
#include "KelvoTest.h"

#include "Terminal/TerminalParser.h"

// Writes every handler call down as one line of text; adjacent text is merged into one
// "text:" line, however the parser cut it into printAscii() and print() calls.
class Recorder : public TerminalParserHandler {
public:
    // Each handler call as one string, in arrival order; the tests compare this whole list.
    QStringList calls;
    // Counts the calls themselves, since calls merges adjacent text; the batching tests read these
    // two counters.
    int asciiCalls = 0;
    int printCalls = 0;

    void printAscii(const char* bytes, qsizetype count) override {
        ++asciiCalls;
        // Latin-1 maps each byte to one character, so an ASCII run shows unchanged.
        text(QString::fromLatin1(bytes, count));
    }
    void print(const char32_t* characters, qsizetype count) override {
        ++printCalls;
        // fromUcs4 produces UTF-16, so characters above U+FFFF become surrogate pairs, which is
        // what the expected string literals hold.
        text(QString::fromUcs4(characters, count));
    }
    void execute(char32_t control) override {
        // The control code is shown as two lowercase hex digits: LF, code 10, gives "exec:0a".
        calls << QStringLiteral("exec:%1").arg(quint32(control), 2, 16, QLatin1Char('0'));
    }
    void escDispatch(QByteArrayView intermediates, char final) override {
        // For ESC ( 0 this gives "ESC[(]0"; with no intermediates the brackets stay empty, as in
        // "ESC[]7".
        calls << QStringLiteral("ESC[%1]%2").arg(latin1(intermediates), QChar::fromLatin1(final));
    }
    void csiDispatch(const TerminalParameters& parameters, QByteArrayView intermediates,
                     char final) override {
        // Private markers such as '?' arrive among the intermediates, so the rows expect forms
        // like "CSI[?][1049]h" and "CSI[?$][2026]p".
        calls << QStringLiteral("CSI[%1][%2]%3")
                     .arg(latin1(intermediates), list(parameters), QChar::fromLatin1(final));
    }
    void oscDispatch(QByteArrayView payload, bool bellTerminated) override {
        // The terminator is kept so rows can tell BEL-ended strings from ST-ended ones.
        calls << QStringLiteral("OSC[%1]%2")
                     .arg(latin1(payload),
                          bellTerminated ? QStringLiteral("BEL") : QStringLiteral("ST"));
    }
    void dcsDispatch(const TerminalParameters& parameters, QByteArrayView intermediates, char final,
                     QByteArrayView payload) override {
        // The payload comes after the final byte in its own bracket, escaped like the other bytes.
        calls << QStringLiteral("DCS[%1][%2]%3[%4]")
                     .arg(latin1(intermediates), list(parameters), QChar::fromLatin1(final),
                          latin1(payload));
    }

private:
    void text(const QString& piece) {
        // Only consecutive text merges; any other call in between starts a new entry. This makes
        // the record independent of how the parser cuts text across calls and feeds, which is what
        // lets scripts() compare split runs with whole ones.
        if (!calls.isEmpty() && calls.last().startsWith(QLatin1String("text:")))
            calls.last() += piece;
        else
            calls << QStringLiteral("text:") + piece;
    }

    // Bytes shown as Latin-1, controls as \xNN, so payloads compare exactly.
    static QString latin1(QByteArrayView bytes) {
        QString result;
        for (char c : bytes) {
            const auto byte = uchar(c);
            // Bytes 0x00 to 0x1F and 0x7F to 0xFF are escaped, so CR becomes "\x0d"; printable
            // ASCII appears as itself.
            if (byte < 0x20 || byte >= 0x7F)
                result += QStringLiteral("\\x%1").arg(byte, 2, 16, QLatin1Char('0'));
            else
                result += QChar::fromLatin1(c);
        }
        return result;
    }

    // Items joined by ';', or by ':' before a sub-parameter; an omitted one is empty.
    static QString list(const TerminalParameters& parameters) {
        QString result;
        // parameterCapacity checks that count never exceeds TerminalParameters::capacity.
        for (int i = 0; i < parameters.count; ++i) {
            if (i > 0)
                result += parameters.subParameter[i] ? QLatin1Char(':') : QLatin1Char(';');
            // An omitted value prints nothing, so "[;5H" records as ";5", while an explicit 0
            // prints "0".
            if (parameters.values[i] != TerminalParameters::omitted)
                result += QString::number(parameters.values[i]);
        }
        return result;
    }
};

class TerminalParserTest : public QObject {
    Q_OBJECT

    static QStringList parse(const QByteArray& input) {
        Recorder recorder;
        TerminalParser parser(recorder);
        // One feed holding the whole input.
        parser.feed(input);
        return recorder.calls;
    }

    static QStringList parseInPieces(const QByteArray& input, qsizetype pieceSize) {
        Recorder recorder;
        TerminalParser parser(recorder);
        // Slices of pieceSize bytes, with a shorter last one: 5 bytes with pieceSize 2 are fed as
        // 2, 2 and 1.
        for (qsizetype at = 0; at < input.size(); at += pieceSize)
            parser.feed(QByteArrayView(input).sliced(at, qMin(pieceSize, input.size() - at)));
        return recorder.calls;
    }

    static QStringList parseSplitAt(const QByteArray& input, qsizetype at) {
        Recorder recorder;
        TerminalParser parser(recorder);
        // scripts() passes at from 1 to size-1, so neither half is ever empty.
        parser.feed(QByteArrayView(input).first(at));
        parser.feed(QByteArrayView(input).sliced(at));
        return recorder.calls;
    }

    static void addRow(const char* name, const QByteArray& input, const QStringList& expected) {
        QTest::newRow(name) << input << expected;
    }

private Q_SLOTS:
    void scripts_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QStringList>("expected");
        using L = QStringList;

        // Ground, controls and text.
        addRow("plain text", "hello", L{"text:hello"});
        addRow("controls execute", "a\r\nb\tc\x07",
               L{"text:a", "exec:0d", "exec:0a", "text:b", "exec:09", "text:c", "exec:07"});
        addRow("NUL executes", QByteArray("a\0b", 3), L{"text:a", "exec:00", "text:b"});
        // DEL in ground state is dropped and produces no call at all.
        addRow("DEL ignored",
               "a\x7f"
               "b",
               L{"text:ab"});

        // Escape sequences.
        addRow("ESC final",
               "\x1b"
               "7x\x1b"
               "8",
               L{"ESC[]7", "text:x", "ESC[]8"});
        addRow("ESC intermediate", "\x1b(0\x1b#8\x1b G", L{"ESC[(]0", "ESC[#]8", "ESC[ ]G"});
        addRow("ESC two intermediates", "\x1b$(B", L{"ESC[$(]B"});
        // With more intermediates than the parser keeps, the whole sequence, final 'B' included,
        // is swallowed and only "x" prints.
        addRow("ESC too many intermediates ignored",
               "\x1b((((("
               "Bx",
               L{"text:x"});
        addRow("ESC ST alone", "\x1b\\x", L{"ESC[]\\", "text:x"});
        // A C0 control inside an escape executes immediately, and the escape then completes as if
        // the control were absent.
        addRow("C0 inside ESC executes in place", "\x1b(\n0", L{"exec:0a", "ESC[(]0"});
        // A second ESC discards the half-read sequence; only the new one dispatches.
        addRow("ESC restarts ESC",
               "\x1b(\x1b"
               "7",
               L{"ESC[]7"});

        // CSI: parameters.
        addRow("CSI no parameters", "\x1b[m", L{"CSI[][]m"});
        addRow("CSI one", "\x1b[31m", L{"CSI[][31]m"});
        addRow("CSI empty ones", "\x1b[;m", L{"CSI[][;]m"});
        addRow("CSI leading empty", "\x1b[;5H", L{"CSI[][;5]H"});
        addRow("CSI trailing empty", "\x1b[5;H", L{"CSI[][5;]H"});
        // Leading zeros are parsed away, and an explicit zero stays distinct from an omitted
        // value.
        addRow("CSI zero kept", "\x1b[0;00;007m", L{"CSI[][0;0;7]m"});
        // Values saturate at 65535; the 20-digit value must clamp rather than wrap.
        addRow("CSI clamped", "\x1b[65535;65536;99999999999999999999m",
               L{"CSI[][65535;65535;65535]m"});
        addRow("CSI sub-parameters", "\x1b[38:2::255:128:0;4:3m", L{"CSI[][38:2::255:128:0;4:3]m"});
        // A leading colon leaves the first item omitted and flags the second as a sub-parameter.
        addRow("CSI leading colon", "\x1b[:5m", L{"CSI[][:5]m"});
        addRow("CSI the issue's styled SGR",
               "\x1b[0;1;3;4:3;9;38:2::255:128:0;48:2::0:0:0;58:2::255:0:0mstyled\x1b[0m",
               L{"CSI[][0;1;3;4:3;9;38:2::255:128:0;48:2::0:0:0;58:2::255:0:0]m", "text:styled",
                 "CSI[][0]m"});

        // CSI: markers, intermediates, ignore.
        addRow("CSI private marker", "\x1b[?1049h", L{"CSI[?][1049]h"});
        addRow("CSI other markers", "\x1b[>0c\x1b[=1c\x1b[<1;2;3M",
               L{"CSI[>][0]c", "CSI[=][1]c", "CSI[<][1;2;3]M"});
        addRow("CSI marker and intermediate", "\x1b[?2026$p", L{"CSI[?$][2026]p"});
        addRow("CSI intermediate", "\x1b[2 q\x1b[!p", L{"CSI[ ][2]q", "CSI[!][]p"});
        // This and the next three rows are malformed CSIs: each is consumed through its final byte
        // with nothing dispatched.
        addRow("CSI marker after parameter ignored", "\x1b[1?hx", L{"text:x"});
        addRow("CSI parameter after intermediate ignored", "\x1b[1$1px", L{"text:x"});
        addRow("CSI second marker ignored", "\x1b[??1hx", L{"text:x"});
        addRow("CSI too many intermediates ignored", "\x1b[1!!!!!px", L{"text:x"});
        addRow("C0 inside CSI executes in place", "\x1b[3\n1mX",
               L{"exec:0a", "CSI[][31]m", "text:X"});
        addRow("DEL inside CSI ignored", "\x1b[31\x7fmX", L{"CSI[][31]m", "text:X"});
        addRow("ESC restarts CSI", "a\x1b[1\x1b[2mb", L{"text:a", "CSI[][2]m", "text:b"});
        // CAN and SUB abort the sequence silently; the bytes after them are ordinary text.
        addRow("CAN aborts CSI",
               "a\x1b[1\x18"
               "2mb",
               L{"text:a2mb"});
        addRow("SUB aborts CSI",
               "a\x1b[1\x1a"
               "2mb",
               L{"text:a2mb"});
        addRow("CAN and SUB alone show nothing",
               "a\x18\x1a"
               "b",
               L{"text:ab"});
        addRow("CAN aborts ESC",
               "\x1b(\x18"
               "0",
               L{"text:0"});

        // OSC.
        addRow("OSC BEL", "\x1b]0;title\x07x", L{"OSC[0;title]BEL", "text:x"});
        addRow("OSC ST", "\x1b]2;title\x1b\\x", L{"OSC[2;title]ST", "text:x"});
        addRow("OSC empty", "\x1b]\x07", L{"OSC[]BEL"});
        addRow("OSC keeps UTF-8 bytes", "\x1b]0;\xe6\xa0\x87\xe9\xa2\x98\x07",
               L{"OSC[0;\\xe6\\xa0\\x87\\xe9\\xa2\\x98]BEL"});
        // Byte 0x9C inside an OSC is payload, not a terminator, so UTF-8 continuation bytes with
        // that value survive.
        addRow("OSC 0x9C does not end it", "\x1b]0;\xc5\x9c\x9cx\x07",
               L{"OSC[0;\\xc5\\x9c\\x9cx]BEL"});
        // C0 and DEL bytes are dropped from the payload, while BEL and ESC still end it.
        addRow("OSC drops C0 and DEL",
               "\x1b]0;a\x01\x7f"
               "b\x07",
               L{"OSC[0;ab]BEL"});
        addRow("OSC hyperlink", "\x1b]8;;http://x.y/?a=1;b\x1b\\link\x1b]8;;\x1b\\",
               L{"OSC[8;;http://x.y/?a=1;b]ST", "text:link", "OSC[8;;]ST"});
        addRow("OSC aborted by CAN", "\x1b]0;t\x18x", L{"text:x"});
        addRow("OSC aborted by SUB", "\x1b]0;t\x1ax", L{"text:x"});
        // An ESC not followed by a backslash drops the pending OSC and starts the next sequence.
        addRow("OSC dropped by another ESC sequence", "\x1b]0;t\x1b[1mx", L{"CSI[][1]m", "text:x"});
        addRow("OSC dropped by a new OSC", "\x1b]0;a\x1b]0;b\x07", L{"OSC[0;b]BEL"});
        // The second ESC starts a fresh escape, so the OSC is dropped and ESC 7 dispatches.
        addRow("OSC ESC ESC",
               "\x1b]0;a\x1b\x1b"
               "7",
               L{"ESC[]7"});
        // After the ESC that left the OSC, a C0 still executes in place and the escape completes.
        addRow("OSC ESC then C0", "\x1b]0;a\x1b\n(0", L{"exec:0a", "ESC[(]0"});

        // DCS.
        addRow("DCS request", "\x1bP$qm\x1b\\", L{"DCS[$][]q[m]"});
        // The DCS header is parsed like a CSI; every byte after the final up to ST is the payload.
        addRow("DCS parameters", "\x1bP1;2:3|ab;cd\x1b\\", L{"DCS[][1;2:3]|[ab;cd]"});
        addRow("DCS private marker", "\x1bP>0q\x1b\\", L{"DCS[>][0]q[]"});
        addRow("DCS payload keeps C0 and UTF-8", "\x1bPqa\r\n\xc3\xa9\x1b\\",
               L{"DCS[][]q[a\\x0d\\x0a\\xc3\\xa9]"});
        // Unlike OSC, BEL does not end a DCS; it is kept in the payload.
        addRow("DCS BEL does not end it",
               "\x1bPqa\x07"
               "b\x1b\\",
               L{"DCS[][]q[a\\x07b]"});
        addRow("DCS marker after parameter ignored", "\x1bP1?qabc\x1b\\x", L{"text:x"});
        // Non-ASCII in the header discards the whole string through its ST, so only "x" prints.
        addRow("DCS non-ASCII in header ignored", "\x1bP1\xc3\xa9$qm\x1b\\x", L{"text:x"});
        // A C0 in the DCS header is skipped without executing, since no "exec" entry is expected.
        addRow("DCS C0 in header ignored", "\x1bP1\n$qm\x1b\\", L{"DCS[$][1]q[m]"});
        addRow("DCS aborted by CAN", "\x1bPqab\x18x", L{"text:x"});
        addRow("DCS dropped by another sequence", "\x1bPqab\x1b[mx", L{"CSI[][]m", "text:x"});

        // SOS, PM, APC.
        addRow("SOS ignored", "\x1bXabc\x1b\\x", L{"text:x"});
        addRow("PM ignored", "\x1b^abc\x1b\\x", L{"text:x"});
        addRow("APC ignored", "\x1b_Gf=100;\xff\x9c\x1b\\x", L{"text:x"});
        addRow("APC BEL does not end it", "\x1b_abc\x07xy\x1b\\z", L{"text:z"});
        addRow("APC dropped by another sequence", "\x1b_abc\x1b[1mx", L{"CSI[][1]m", "text:x"});
        addRow("APC aborted by SUB", "\x1b_abc\x1ax", L{"text:x"});

        // UTF-8.
        addRow("UTF-8 two to four bytes", "\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80", L{"text:é中😀"});
        addRow("UTF-8 mixed with ASCII",
               "a\xc3\xa9"
               "b",
               L{"text:aéb"});
        addRow("UTF-8 non-breaking space", "\xc2\xa0", L{"text:\u00a0"});
        addRow("UTF-8 highest", "\xf4\x8f\xbf\xbd", L{"text:\U0010fffd"});
        // An invalid lead byte yields one U+FFFD, and the following ASCII prints normally.
        addRow("invalid lead byte",
               "a\xff"
               "b",
               L{"text:a\ufffdb"});
        addRow("FE", "\xfe", L{"text:\ufffd"});
        addRow("stray continuations", "\x80\xbf", L{"text:\ufffd\ufffd"});
        // A truncated sequence yields a single U+FFFD; the interrupting byte is then handled in
        // its own right.
        addRow("truncated then ASCII", "\xe2\x82Z", L{"text:\ufffdZ"});
        addRow("truncated then ESC", "\xe2\x82\x1b[31mB", L{"text:\ufffd", "CSI[][31]m", "text:B"});
        addRow("truncated then control", "\xc3\n", L{"text:\ufffd", "exec:0a"});
        // A new lead byte cuts the pending sequence: one U+FFFD, then the new sequence decodes.
        addRow("truncated then lead", "\xc3\xc3\xa9", L{"text:\ufffdé"});
        addRow("the issue's C3 01 FF 3B", "\xc3\x01\xff;",
               L{"text:\ufffd", "exec:01", "text:\ufffd;"});
        // Overlong forms are rejected with one U+FFFD per attempted sequence: these four bytes
        // give two.
        addRow("overlong two bytes", "\xc0\xaf\xc1\xbf", L{"text:\ufffd\ufffd"});
        addRow("overlong three bytes", "\xe0\x80\xaf", L{"text:\ufffd"});
        addRow("overlong four bytes", "\xf0\x80\x80\x80", L{"text:\ufffd"});
        // Encoded surrogate code points are rejected, one U+FFFD per three-byte form.
        addRow("surrogate", "\xed\xa0\x80\xed\xbf\xbf", L{"text:\ufffd\ufffd"});
        addRow("above U+10FFFF", "\xf4\x90\x80\x80\xf7\xbf\xbf\xbf", L{"text:\ufffd\ufffd"});
        // The five- and six-byte forms give one U+FFFD per whole form, not one per byte.
        addRow("five and six bytes", "\xf8\x88\x80\x80\x80\xfc\x80\x80\x80\x80\x80",
               L{"text:\ufffd\ufffd"});
        addRow("six bytes cut short",
               "\xfc\x80\x80\x80\x80"
               "B",
               L{"text:\ufffdB"});
        // Only U+FFFE and U+FFFF are replaced; the next row shows that other noncharacters pass
        // through.
        addRow("noncharacters FFFE FFFF", "\xef\xbf\xbe\xef\xbf\xbf", L{"text:\ufffd\ufffd"});
        addRow("other noncharacters kept", "\xef\xb7\x90", L{"text:\ufdd0"});
        // Raw bytes 0x80 to 0x9F are not treated as C1 controls: each is an invalid UTF-8 byte, so
        // "31m" that follows is plain text.
        addRow("raw C1 bytes are invalid",
               "a\x9b"
               "31mX\x85"
               "b",
               L{"text:a\ufffd31mX\ufffdb"});
        // C1 code points that arrive properly UTF-8 encoded produce neither text nor an execute
        // call.
        addRow("encoded C1 ignored",
               "a\xc2\x9b"
               "31mX\xc2\x85"
               "b\xc2\x8d",
               L{"text:a31mXb"});
        addRow("the issue's mojibake", "don\xc3\xa2\xc2\x80\xc2\x99t stop", L{"text:donât stop"});
        // An encoded C1 inside a CSI is skipped without aborting, so the parameter still reads 31.
        addRow("encoded C1 ignored inside CSI",
               "\x1b[3\xc2\x80"
               "1mX",
               L{"CSI[][31]m", "text:X"});
        // Any other non-ASCII character aborts the CSI and is itself not printed; the remaining
        // "1mX" is text.
        addRow("non-ASCII aborts CSI",
               "a\x1b[3\xc3\xa9"
               "1mX",
               L{"text:a1mX"});
        addRow("invalid byte aborts CSI",
               "a\x1b[1;\x9b"
               "2mX",
               L{"text:a2mX"});
        addRow("non-ASCII aborts ESC", "a\x1b\xc3\xa9X", L{"text:aX"});
        addRow("encoded C1 after ESC ignored",
               "a\x1b\xc2\x80"
               "7",
               L{"text:a", "ESC[]7"});

        // Hostile output from the issue: no crash, no hang.
        addRow("REP first", "\x1b[bok", L{"CSI[][]b", "text:ok"});
        addRow("REP after a combining mark", "x\r\n\xcc\x81\x1b[b",
               L{"text:x", "exec:0d", "exec:0a", "text:\u0301", "CSI[][]b"});
    }

    void scripts() {
        QFETCH(QByteArray, input);
        QFETCH(QStringList, expected);
        QCOMPARE(parse(input), expected);
        // Feeding one byte at a time forces every state to be saved and resumed between calls.
        QCOMPARE(parseInPieces(input, 1), expected);
        // Splitting at every interior byte puts a feed boundary inside each state the input passes
        // through.
        for (qsizetype at = 1; at < input.size(); ++at) {
            const QStringList split = parseSplitAt(input, at);
            if (split != expected) {
                // The warning names the split position, which QCOMPARE's own message would not
                // show.
                qWarning("split at byte %lld", qlonglong(at));
                QCOMPARE(split, expected);
            }
        }
    }

    void parameterCapacity_data() {
        QTest::addColumn<int>("items");
        QTest::addColumn<char>("separator");
        // The counts run from a few to 100000; the largest checks that a very long list still
        // dispatches once.
        QTest::newRow("17 parameters") << 17 << ';';
        QTest::newRow("32 parameters") << 32 << ';';
        QTest::newRow("33 parameters") << 33 << ';';
        QTest::newRow("40 parameters") << 40 << ';';
        QTest::newRow("40 sub-parameters") << 40 << ':';
        QTest::newRow("100000 parameters") << 100000 << ';';
    }

    void parameterCapacity() {
        QFETCH(int, items);
        QFETCH(char, separator);
        QByteArray input = "\x1b[";
        // The result is ESC [ 1;2;...;N m, so the item at index i holds the value i+1.
        for (int i = 1; i <= items; ++i) {
            input += QByteArray::number(i);
            if (i < items)
                input += separator;
        }
        input += "m";

        struct Capture : TerminalParserHandler {
            TerminalParameters parameters;
            int dispatches = 0;
            void printAscii(const char*, qsizetype) override {}
            void print(const char32_t*, qsizetype) override {}
            void execute(char32_t) override {}
            void escDispatch(QByteArrayView, char) override {}
            void csiDispatch(const TerminalParameters& p, QByteArrayView, char) override {
                // A copy is kept so the parameters can be checked after feed() returns.
                parameters = p;
                ++dispatches;
            }
            void oscDispatch(QByteArrayView, bool) override {}
            void dcsDispatch(const TerminalParameters&, QByteArrayView, char,
                             QByteArrayView) override {}
        } capture;
        TerminalParser parser(capture);
        parser.feed(input);

        // Items beyond capacity are dropped, but the sequence still dispatches exactly once.
        QCOMPARE(capture.dispatches, 1);
        const int kept = qMin(items, TerminalParameters::capacity);
        QCOMPARE(capture.parameters.count, kept);
        for (int i = 0; i < kept; ++i) {
            QCOMPARE(capture.parameters.values[i], i + 1);
            // With ':' every item after the first is flagged as a sub-parameter; the first item
            // never is.
            QCOMPARE(capture.parameters.subParameter[i], i > 0 && separator == ':');
        }
    }

    void parameterAt_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("zeroIsDefault");
        QTest::addColumn<int>("expected");
        QTest::newRow("present") << QByteArray("5;7") << 1 << true << 7;
        // -9 is the default passed to at(), so an expected -9 means at() fell back to it: past the
        // end, a negative index, an omitted value, or a zero when zeroIsDefault is set.
        QTest::newRow("missing") << QByteArray("5") << 1 << true << -9;
        QTest::newRow("negative index") << QByteArray("5") << -1 << true << -9;
        QTest::newRow("none") << QByteArray("") << 0 << true << -9;
        QTest::newRow("omitted") << QByteArray(";7") << 0 << true << -9;
        QTest::newRow("zero is default") << QByteArray("0") << 0 << true << -9;
        QTest::newRow("zero kept") << QByteArray("0") << 0 << false << 0;
        QTest::newRow("omitted without zero rule") << QByteArray(";7") << 0 << false << -9;
    }

    void parameterAt() {
        QFETCH(QByteArray, input);
        QFETCH(int, index);
        QFETCH(bool, zeroIsDefault);
        QFETCH(int, expected);
        struct Capture : TerminalParserHandler {
            int result = 0;
            int index = 0;
            bool zeroIsDefault = true;
            void printAscii(const char*, qsizetype) override {}
            void print(const char32_t*, qsizetype) override {}
            void execute(char32_t) override {}
            void escDispatch(QByteArrayView, char) override {}
            void csiDispatch(const TerminalParameters& p, QByteArrayView, char) override {
                // The callback receives only the parameters, so index and the zero rule come from
                // fields set before feeding.
                result = p.at(index, -9, zeroIsDefault);
            }
            void oscDispatch(QByteArrayView, bool) override {}
            void dcsDispatch(const TerminalParameters&, QByteArrayView, char,
                             QByteArrayView) override {}
        } capture;
        capture.index = index;
        capture.zeroIsDefault = zeroIsDefault;
        TerminalParser parser(capture);
        // The table input becomes the parameter part of a CSI ending in H.
        parser.feed(QByteArray("\x1b[" + input + "H"));
        QCOMPARE(capture.result, expected);
    }

    void stringLimit_data() {
        QTest::addColumn<QByteArray>("introducer");
        QTest::addColumn<QByteArray>("terminator");
        QTest::addColumn<QString>("dispatched");
        QTest::newRow("OSC BEL") << QByteArray("\x1b]") << QByteArray("\x07")
                                 << QStringLiteral("OSC[%1]BEL");
        QTest::newRow("OSC ST") << QByteArray("\x1b]") << QByteArray("\x1b\\")
                                << QStringLiteral("OSC[%1]ST");
        QTest::newRow("DCS") << QByteArray("\x1bPq") << QByteArray("\x1b\\")
                             << QStringLiteral("DCS[][]q[%1]");
    }

    void stringLimit() {
        QFETCH(QByteArray, introducer);
        QFETCH(QByteArray, terminator);
        QFETCH(QString, dispatched);
        // A payload of exactly stringLimit bytes is still dispatched whole.
        const QByteArray longest(TerminalParser::stringLimit, 'a');
        const QStringList kept{dispatched.arg(QString::fromLatin1(longest)), "text:x"};
        const QByteArray atLimit = introducer + longest + terminator + "x";
        QCOMPARE(parse(atLimit), kept);
        QCOMPARE(parseInPieces(atLimit, 1), kept);
        QCOMPARE(parseInPieces(atLimit, 1000), kept);

        const QStringList dropped{"text:x"};
        // One byte over the limit drops the string entirely, yet its terminator still ends it, so
        // "x" prints as text.
        const QByteArray overLimit = introducer + longest + "b" + terminator + "x";
        QCOMPARE(parse(overLimit), dropped);
        QCOMPARE(parseInPieces(overLimit, 1), dropped);
        QCOMPARE(parseInPieces(overLimit, 4096), dropped);

        // A string that never ends keeps nothing beyond the limit, and the next one works.
        Recorder recorder;
        TerminalParser parser(recorder);
        parser.feed(introducer);
        // 256 feeds of 64 KiB of unterminated payload check that nothing is kept beyond the limit.
        for (int i = 0; i < 256; ++i)
            parser.feed(QByteArray(64 * 1024, 'z'));
        // The first terminator ends the overlong string without dispatching it; only the fresh
        // string "c" reaches the handler.
        parser.feed(QByteArray(terminator + introducer + "c" + terminator));
        QCOMPARE(recorder.calls, QStringList{dispatched.arg(QStringLiteral("c"))});
    }

    void asciiRunIsOneCall() {
        Recorder recorder;
        TerminalParser parser(recorder);
        // A run of 100000 ASCII bytes in one feed arrives as a single printAscii call.
        parser.feed(QByteArray(100000, 'x'));
        QCOMPARE(recorder.asciiCalls, 1);
        parser.feed("ab\ncd");
        // "ab\ncd" adds two calls, because the newline splits the run into "ab" and "cd".
        QCOMPARE(recorder.asciiCalls, 3);
    }

    void nonAsciiIsBatched() {
        Recorder recorder;
        TerminalParser parser(recorder);
        QByteArray input;
        // 1000 three-byte characters make 3000 bytes in one feed.
        for (int i = 0; i < 1000; ++i)
            input += "\xe4\xb8\xad";
        parser.feed(input);
        QCOMPARE(recorder.calls, QStringList{"text:" + QString(1000, QChar(0x4e2d))});
        // At most 10 print calls means the decoded characters are passed on in batches rather than
        // one call each.
        QVERIFY2(recorder.printCalls <= 10, qPrintable(QString::number(recorder.printCalls)));
    }

    void resetDropsPartialInput_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::newRow("UTF-8") << QByteArray("\xe4\xb8");
        QTest::newRow("ESC") << QByteArray("\x1b");
        QTest::newRow("CSI") << QByteArray("\x1b[1");
        QTest::newRow("OSC") << QByteArray("\x1b]0;a");
        QTest::newRow("OSC ESC") << QByteArray("\x1b]0;a\x1b");
        QTest::newRow("DCS") << QByteArray("\x1bPqa");
        QTest::newRow("APC") << QByteArray("\x1b_a");
    }

    void resetDropsPartialInput() {
        QFETCH(QByteArray, before);
        Recorder recorder;
        TerminalParser parser(recorder);
        parser.feed(before);
        // reset() must discard whatever partial state the table's input left behind.
        parser.reset();
        // If state survived, these bytes would complete an escape, a CSI m, or a string ended by
        // BEL; after reset they must print as text, with BEL executing.
        parser.feed("\\m\x07x");
        QCOMPARE(recorder.calls, (QStringList{"text:\\m", "exec:07", "text:x"}));
    }

    void floodOfRequestsStaysBounded() {
        // Ten million device-attributes requests: each is dispatched, nothing is kept.
        struct Counter : TerminalParserHandler {
            qint64 requests = 0;
            void printAscii(const char*, qsizetype) override {}
            void print(const char32_t*, qsizetype) override {}
            void execute(char32_t) override {}
            void escDispatch(QByteArrayView, char) override {}
            void csiDispatch(const TerminalParameters&, QByteArrayView, char final) override {
                requests += final == 'c';
            }
            void oscDispatch(QByteArrayView, bool) override {}
            void dcsDispatch(const TerminalParameters&, QByteArrayView, char,
                             QByteArrayView) override {}
        } counter;
        TerminalParser parser(counter);
        QByteArray block;
        for (int i = 0; i < 100000; ++i)
            block += "\x1b[c";
        for (int i = 0; i < 100; ++i)
            parser.feed(block);
        // 100 blocks of 100000 requests each must give exactly ten million dispatches of final
        // 'c'.
        QCOMPARE(counter.requests, qint64(10000000));
    }
};

KELVO_TEST_MAIN(TerminalParserTest)
#include "tst_terminalparser.moc"
