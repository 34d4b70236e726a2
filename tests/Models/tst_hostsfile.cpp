/*
 * Tests HostsFile's encode and decode of the hosts list, which is stored as a JSON array of
 * objects. Encoding is compared byte for byte with Qt's own indented JSON writer. Decoding is
 * lenient about each member, where a missing or mistyped value falls back to its default, but
 * strict about the file: anything that is not valid JSON, or not an array of objects, rejects the
 * whole file. Further tests cover lone UTF-16 surrogates, ids, 64-bit ports that must survive
 * exactly, and a byte order mark that is allowed only before the first token.
 */
#include "KelvoTest.h"

#include "Models/HostsFile.h"
#include "Models/UuidText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// A fixed id, written here in upper case; the ids rows show that lower and upper case both read
// back to it.
const QUuid idA = QUuid::fromString(QStringLiteral("0B4B27A3-5D3C-4A8A-9F0E-1A2B3C4D5E6F"));

// The record as Qt's own JSON writer would put it, for comparing the bytes of our writer.
QJsonObject qtObject(const HostEntry& entry) {
    // QJsonObject keeps its keys sorted, so the encoder has to write the members in that sorted
    // order for the bytes to match.
    return QJsonObject{
        {QLatin1StringView("id"), uuidText(entry.id)},
        {QLatin1StringView("name"), entry.name},
        {QLatin1StringView("group"), entry.group},
        {QLatin1StringView("host"), entry.host},
        {QLatin1StringView("port"), entry.port},
        {QLatin1StringView("user"), entry.user},
        {QLatin1StringView("identityFile"), entry.identityFile},
        {QLatin1StringView("jumpHost"), entry.jumpHost},
        {QLatin1StringView("startupCommand"), entry.startupCommand},
        {QLatin1StringView("extraArgs"), entry.extraArgs},
        {QLatin1StringView("note"), entry.note},
    };
}

// The one record of a file holding the given object.
HostEntry decodeOne(const QByteArray& object) {
    // Wraps the object in an array because decode accepts only a top-level array. Anything other
    // than exactly one record aborts the test.
    const std::optional<QList<HostEntry>> hosts = HostsFile::decode("[" + object + "]");
    if (!hosts || hosts->size() != 1)
        qFatal("not one record: %s", object.constData());
    return hosts->front();
}

} // namespace

class TestHostsFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void encodeMatchesQtWriter_data();
    void encodeMatchesQtWriter();
    void loneSurrogateStillLoads();
    void loneSurrogatesReadBackExactly_data();
    void loneSurrogatesReadBackExactly();
    void emptyList();
    void members_data();
    void members();
    void ids_data();
    void ids();
    void portRoundTripsExactly_data();
    void portRoundTripsExactly();
    void wholeFile_data();
    void wholeFile();
    void byteOrderMarkOnlyAtTheStart();
};

void TestHostsFile::encodeMatchesQtWriter_data() {
    QTest::addColumn<QString>("text");
    // All 32 control characters from U+0000 to U+001F, which JSON requires to be escaped.
    QString controls;
    for (char16_t c = 0; c < 0x20; ++c)
        controls += QChar(c);
    QTest::newRow("control characters") << controls;
    QTest::newRow("quotes and backslashes") << "\"a\\b\" '\\\\'";
    // U+0085 is a C1 control character, outside the range that JSON forces to be escaped.
    QTest::newRow("delete and latin-1") << "\x7f\u00e9\u0085";
    // U+2028 and U+2029 may stand raw in JSON strings; they must be written exactly as Qt writes
    // them.
    QTest::newRow("chinese and emoji") << "生产 🚀 \u2028\u2029";
    // A slash and an HTML closing tag, which some writers escape; the bytes must still match Qt's.
    QTest::newRow("slash") << "a/b</script>";
    QTest::newRow("byte order mark first") << QStringLiteral("\ufeffname");
    QTest::newRow("empty") << "";
}

void TestHostsFile::encodeMatchesQtWriter() {
    QFETCH(QString, text);
    HostEntry entry;
    entry.name = text;
    entry.note = text;
    // A negative port checks how numbers are written alongside the text members.
    entry.port = -9;
    HostEntry other;
    other.extraArgs = text;
    const QList<HostEntry> hosts{entry, other};

    const QByteArray ours = HostsFile::encode(hosts);
    const QByteArray qts =
        QJsonDocument(QJsonArray{qtObject(entry), qtObject(other)}).toJson(QJsonDocument::Indented);
    QCOMPARE(ours, qts);
    // Decoding our own bytes must give back the same records, ids included.
    QCOMPARE(HostsFile::decode(ours), std::optional(hosts));
}

void TestHostsFile::loneSurrogateStillLoads() {
    HostEntry entry;
    // A high surrogate followed by a letter, with no low surrogate, so the string is not valid
    // UTF-16.
    entry.name = QString(QChar(0xd800)) + "x";
    const std::optional<QList<HostEntry>> loaded = HostsFile::decode(HostsFile::encode({entry}));
    QVERIFY(loaded);
    QCOMPARE(loaded->size(), 1);
    QCOMPARE(loaded->front().id, entry.id);
    // Only the id and the trailing x are checked; what the lone surrogate becomes after the round
    // trip is not pinned here.
    QVERIFY(loaded->front().name.endsWith("x"));
}

void TestHostsFile::loneSurrogatesReadBackExactly_data() {
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<QString>("text");
    // Makes a one-unit string from a raw UTF-16 code unit, so that lone surrogates can be built.
    const auto unit = [](char16_t c) { return QString(QChar(c)); };
    QTest::newRow("high surrogate between letters")
        << QByteArray(R"(a\ud800b)") << "a" + unit(0xd800) + "b";
    QTest::newRow("low surrogate first") << QByteArray(R"(\udc00x)") << unit(0xdc00) + "x";
    QTest::newRow("high surrogate last") << QByteArray(R"(x\udbff)") << "x" + unit(0xdbff);
    QTest::newRow("pair in the wrong order")
        << QByteArray(R"(\udc00\ud800)") << unit(0xdc00) + unit(0xd800);
    QTest::newRow("two high surrogates, then a pair")
        << QByteArray(R"(\ud800\ud83d\ude80)") << unit(0xd800) + "🚀";
}

// What was read is written back as it came, not as "?".
void TestHostsFile::loneSurrogatesReadBackExactly() {
    QFETCH(QByteArray, written);
    QFETCH(QString, text);
    const HostEntry read = decodeOne("{\"note\": \"" + written + "\"}");
    QCOMPARE(read.note, text);
    const QByteArray saved = HostsFile::encode({read});
    QVERIFY(!saved.contains('?'));
    // Cuts out the record from its first { to its last } and lets decodeOne wrap it again, proving
    // the saved bytes read back to the same code units.
    QCOMPARE(
        decodeOne(saved.sliced(saved.indexOf('{'), saved.lastIndexOf('}') - saved.indexOf('{') + 1))
            .note,
        text);
}

void TestHostsFile::emptyList() {
    // An empty list must encode to the same bytes Qt writes for an empty array, which are the two
    // lines "[" and "]".
    QCOMPARE(HostsFile::encode({}), QJsonDocument(QJsonArray()).toJson(QJsonDocument::Indented));
    QCOMPARE(HostsFile::decode("[]"), std::optional(QList<HostEntry>{}));
    // Whitespace around and inside the brackets is accepted.
    QCOMPARE(HostsFile::decode(" [ ] "), std::optional(QList<HostEntry>{}));
}

void TestHostsFile::members_data() {
    QTest::addColumn<QByteArray>("object");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("port");
    // Each row gives an object, then the host, name and port expected after decoding it.
    const auto row = [](const char* title, const char* object, const QString& host,
                        const QString& name, qint64 port) {
        QTest::newRow(title) << QByteArray(object) << host << name << port;
    };
    constexpr qint64 lowest = std::numeric_limits<qint64>::min();
    constexpr qint64 highest = std::numeric_limits<qint64>::max();

    // Missing members take their defaults: empty strings and port 22.
    row("empty object", "{}", "", "", 22);
    // A port written as a string is ignored rather than converted, so the port stays 22 while the
    // host still loads.
    row("port as string", R"({"host":"h","port":"2222"})", "h", "", 22);
    // A port is taken only when the number is exactly whole. For example, 22.5 falls back to 22,
    // while 2222.0, 2.5e1 = 25 and 1000e-3 = 1 are whole and load.
    row("port fraction", R"({"port":22.5})", "", "", 22);
    row("port integral float", R"({"port":2222.0})", "", "", 2222);
    row("port with exponent", R"({"port":2.5e1})", "", "", 25);
    row("port with negative exponent", R"({"port":1000e-3})", "", "", 1);
    // The value is 10^-26 times 10^26, exactly 1, so the decoder must combine the digits and the
    // exponent exactly.
    row("port of many digits that is whole", R"({"port":0.00000000000000000000000001e26})", "", "",
        1);
    // -0 is whole and reads as port 0.
    row("port minus zero", R"({"port":-0})", "", "", 0);
    row("port negative", R"({"port":-7})", "", "", -7);
    // The qint64 limits must load exactly, which a pass through double could not do, since
    // 9223372036854775807 has no exact double.
    row("port at the top of the range", R"({"port":9223372036854775807})", "", "", highest);
    row("port at the top, written as a fraction", R"({"port":9223372036854775807.000})", "", "",
        highest);
    // One past either end of the qint64 range falls back to 22 instead of clamping or wrapping.
    row("port just above the range", R"({"port":9223372036854775808})", "", "", 22);
    row("port at the bottom of the range", R"({"port":-9223372036854775808})", "", "", lowest);
    row("port just below the range", R"({"port":-9223372036854775809})", "", "", 22);
    row("port far below the range", R"({"port":-92233720368547758090})", "", "", 22);
    // 2^53 + 1 is the first integer that a double cannot hold, yet it must load exactly.
    row("port 2^53 + 1 exactly", R"({"port":9007199254740993})", "", "", 9007199254740993);
    // Numbers outside double's range, including 2e-324, which underflows, are still valid JSON:
    // the record loads and only the port takes its default.
    row("port beyond double", R"({"port":1e400})", "", "", 22);
    row("port just beyond double", R"({"port":1e309})", "", "", 22);
    row("port below the smallest double", R"({"port":2e-324})", "", "", 22);
    row("port with a huge exponent", R"({"port":1e99999999999999999999999})", "", "", 22);
    // Zero digits make the value 0 whatever the exponent, so even a huge exponent reads as port 0.
    row("port of zeros with a huge exponent", R"({"port":0e99999999999999999999999})", "", "", 0);
    row("port null", R"({"port":null})", "", "", 22);
    row("port true", R"({"port":true})", "", "", 22);
    row("port as an object", R"({"port":{"a":1}})", "", "", 22);
    // A name that is not a string is ignored and leaves the name empty.
    row("name as number", R"({"name":5,"host":"h"})", "h", "", 22);
    row("name as an array", R"({"name":["n"],"host":"h"})", "h", "", 22);
    // Keys match case exactly, so "Host" is an unknown key and the host stays empty.
    row("host key in other case", R"({"Host":"h","name":"n"})", "", "n", 22);
    row("unknown keys", R"({"extra":1,"host":"h"})", "h", "", 22);
    row("unknown number beyond double", R"({"junk":1e400,"host":"h"})", "h", "", 22);
    row("unknown nested values", R"({"x":[{"y":[1,{"z":null}],"w":{}},true,false,[]],"host":"h"})",
        "h", "", 22);
    // With a repeated key the last one decides, and a later mistyped value resets the member to
    // its default instead of keeping the earlier good one.
    row("the last of two equal keys", R"({"host":"a","host":"b"})", "b", "", 22);
    row("a later mistyped port", R"({"port":2222,"port":"x"})", "", "", 22);
    row("a later mistyped name", R"({"name":"n","name":null})", "", "", 22);
    row("escaped key", R"({"\u0068ost":"h"})", "h", "", 22);
    row("escapes in a value", R"({"name":"\"\\\/\b\f\n\r\t\u00e9\u4E2D\ud83d\ude80"})", "",
        "\"\\/\b\f\n\r\t\u00e9中🚀", 22);
    row("raw UTF-8 in a value", "{\"name\":\"\xe7\x94\x9f\xe4\xba\xa7 \xf0\x9f\x9a\x80\"}", "",
        "生产 🚀", 22);
    // An escaped NUL stays inside the string; the expected value is given an explicit length of 3
    // so it is not cut at the NUL.
    row("escaped NUL", R"({"name":"a\u0000b"})", "", QString::fromUtf16(u"a\0b", 3), 22);
    row("delete character", "{\"name\":\"\x7f\"}", "", "\x7f", 22);
    // A byte order mark inside a string is ordinary text and is kept, whether it stands at the
    // start or at the end.
    row("byte order mark starts a name", "{\"name\":\"\xef\xbb\xbfn\"}", "",
        QStringLiteral("\ufeffn"), 22);
    row("byte order mark as an escape", R"({"name":"\ufeffn"})", "", QStringLiteral("\ufeffn"), 22);
    row("byte order mark ends a name", "{\"name\":\"n\xef\xbb\xbf\"}", "", "n\ufeff", 22);
    // Space, tab, CR and LF are all accepted between tokens.
    row("whitespace between tokens", "{ \t\r\n\"host\" \n: \"h\" ,\n\"port\"\t:\r7 }", "h", "", 7);
}

void TestHostsFile::members() {
    QFETCH(QByteArray, object);
    QFETCH(QString, host);
    QFETCH(QString, name);
    QFETCH(qint64, port);
    const HostEntry entry = decodeOne(object);
    QCOMPARE(entry.host, host);
    QCOMPARE(entry.name, name);
    QCOMPARE(entry.port, port);
    // Even with no id in the object, every decoded record gets a non-null one.
    QVERIFY(!entry.id.isNull());
}

void TestHostsFile::ids_data() {
    QTest::addColumn<QByteArray>("object");
    QTest::addColumn<QUuid>("id"); // null: a fresh random id is expected
    QTest::newRow("lower case") << QByteArray(R"({"id":"0b4b27a3-5d3c-4a8a-9f0e-1a2b3c4d5e6f"})")
                                << idA;
    QTest::newRow("upper case") << QByteArray(R"({"id":"0B4B27A3-5D3C-4A8A-9F0E-1A2B3C4D5E6F"})")
                                << idA;
    QTest::newRow("escaped digit")
        << QByteArray(R"({"id":"\u0030b4b27a3-5d3c-4a8a-9f0e-1a2b3c4d5e6f"})") << idA;
    // Only the hyphenated 36-character form is read. Braces, missing hyphens, non-hex digits or a
    // number give a fresh random id instead.
    QTest::newRow("braces") << QByteArray(R"({"id":"{0b4b27a3-5d3c-4a8a-9f0e-1a2b3c4d5e6f}"})")
                            << QUuid();
    QTest::newRow("no hyphens") << QByteArray(R"({"id":"0b4b27a35d3c4a8a9f0e1a2b3c4d5e6f"})")
                                << QUuid();
    QTest::newRow("not hexadecimal")
        << QByteArray(R"({"id":"zb4b27a3-5d3c-4a8a-9f0e-1a2b3c4d5e6f"})") << QUuid();
    QTest::newRow("a number") << QByteArray(R"({"id":42})") << QUuid();
    // As with other members, a later bad id replaces the earlier good one.
    QTest::newRow("a later invalid id")
        << QByteArray(R"({"id":"0b4b27a3-5d3c-4a8a-9f0e-1a2b3c4d5e6f","id":"x"})") << QUuid();
}

void TestHostsFile::ids() {
    QFETCH(QByteArray, object);
    QFETCH(QUuid, id);
    const QUuid loaded = decodeOne(object).id;
    // A fresh id must be non-null and must not be idA, the value found in the rejected text.
    if (id.isNull())
        QVERIFY(!loaded.isNull() && loaded != idA);
    else
        QCOMPARE(loaded, id);
    QCOMPARE(decodeOne(R"({"id":"00000000-0000-0000-0000-000000000000"})").id, QUuid());
}

void TestHostsFile::portRoundTripsExactly_data() {
    QTest::addColumn<qint64>("port");
    QTest::newRow("max") << std::numeric_limits<qint64>::max();
    QTest::newRow("min") << std::numeric_limits<qint64>::min();
    QTest::newRow("2^53+1") << qint64(9007199254740993);
    QTest::newRow("zero") << qint64(0);
}

void TestHostsFile::portRoundTripsExactly() {
    QFETCH(qint64, port);
    HostEntry entry;
    entry.port = port;
    const QByteArray bytes = HostsFile::encode({entry});
    // The port must appear as plain decimal digits after "port" and one space, as the indented
    // writer puts it, never in an exponent form.
    const QByteArray member = "\"port\": " + QByteArray::number(port);
    QVERIFY2(bytes.contains(member), bytes.constData());
    QCOMPARE(HostsFile::decode(bytes)->front().port, port);
}

void TestHostsFile::wholeFile_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("records"); // -1: the whole file is rejected
    const auto row = [](const char* title, const QByteArray& bytes, int records) {
        QTest::newRow(title) << bytes << records;
    };
    // Puts the text inside the second record's name, so only string rules decide the outcome.
    const auto inString = [](const QByteArray& text) -> QByteArray {
        return "[{\"host\": \"h\"}, {\"name\": \"" + text + "\"}]";
    };
    // Puts the text where the second record's port value goes, so only number syntax decides the
    // outcome.
    const auto asPort = [](const QByteArray& number) -> QByteArray {
        return "[{\"host\": \"h\"}, {\"port\": " + number + "}]";
    };
    // Puts the value under an unknown key, so it is parsed but never stored.
    const auto asJunk = [](const QByteArray& value) -> QByteArray {
        return "[{\"host\": \"h\", \"junk\": " + value + "}, {}]";
    };

    // Valid JSON loads, whatever its numbers' size.
    row("number beyond double", asJunk("1e400"), 2);
    row("number just beyond double", asJunk("1e309"), 2);
    row("number below the smallest double", asJunk("2e-324"), 2);
    row("negative number beyond double", asJunk("-1E+400"), 2);
    // 400 nines, far more digits than a double keeps.
    row("number of many digits", asJunk(QByteArray(400, '9')), 2);
    row("number with a huge exponent", asJunk("1e999999999999999999999999"), 2);
    row("largest double", asJunk("1.7976931348623157e308"), 2);
    row("exponent forms", asJunk("[0e0, 0E-0, 1e+1, -0.0e00]"), 2);
    row("literals", asJunk("[true, false, null]"), 2);
    // 5000 levels of nested arrays must parse without the file being refused.
    row("deep nesting", asJunk(QByteArray(5000, '[') + QByteArray(5000, ']')), 2);
    row("empty string and containers", asJunk("[\"\", {}, []]"), 2);
    // A UTF-8 byte order mark is skipped when it forms the very first bytes of the file.
    row("byte order mark at the start", "\xef\xbb\xbf[{}]", 1);
    row("JSON whitespace everywhere", " \t\r\n[ \t\r\n{ \t\r\n} \t\r\n] \t\r\n", 1);
    row("escaped control character", inString("\\u001f\\u0000"), 2);
    // A lone surrogate written as an escape is valid JSON and loads; written raw in UTF-8, it is
    // rejected further down.
    row("escaped lone surrogate", inString("\\ud800"), 2);

    // Anything that is not JSON rejects the file.
    row("empty file", "", -1);
    row("whitespace only", " \n", -1);
    // Raw control characters inside a string reject the file; they must be escaped, as in the rows
    // above.
    row("raw tab in a string", inString("a\tb"), -1);
    row("raw line feed in a string", inString("a\nb"), -1);
    row("raw NUL in a string", inString(QByteArray("a\0b", 3)), -1);
    row("raw unit separator in a string", inString("\x1f"), -1);
    // Only JSON's own escapes are allowed, and \x, \a, \' and \U are not among them.
    row("hexadecimal escape", inString("\\x41"), -1);
    row("bell escape", inString("\\a"), -1);
    row("escaped single quote", inString("\\'"), -1);
    row("short unicode escape", inString("\\u12"), -1);
    row("unicode escape with a non-hex digit", inString("\\u12g4"), -1);
    row("capital U escape", inString("\\U0041"), -1);
    row("backslash at the end", "[{\"name\": \"\\", -1);
    row("unterminated string", "[{\"name\": \"abc", -1);
    // UTF-8 is read strictly: overlong forms, encoded surrogates, code points past U+10FFFF, stray
    // continuation bytes and Latin-1 bytes each reject the file.
    row("overlong UTF-8", inString("\xc0\x80"), -1);
    row("encoded surrogate", inString("\xed\xa0\x80"), -1);
    row("past U+10FFFF", inString("\xf4\x90\x80\x80"), -1);
    row("lone continuation byte", inString("\x80"), -1);
    row("latin-1 byte", inString("caf\xe9"), -1);
    // The closing quote arrives after only two bytes of a three-byte sequence.
    row("sequence cut by the quote", inString("\xe4\xb8"), -1);
    // Number syntax follows JSON exactly, so a leading zero, a plus sign, hex digits, NaN and
    // Infinity are all refused.
    row("fraction without a whole part", asPort(".5"), -1);
    row("point without a fraction", asPort("1."), -1);
    row("leading zero", asPort("01"), -1);
    row("minus alone", asPort("-"), -1);
    row("plus sign", asPort("+1"), -1);
    row("exponent without digits", asPort("1e"), -1);
    row("signed exponent without digits", asPort("1e+"), -1);
    row("two minus signs", asPort("--1"), -1);
    row("hexadecimal number", asPort("0x10"), -1);
    row("NaN", asPort("NaN"), -1);
    row("Infinity", asPort("Infinity"), -1);
    row("cut literal", asPort("tru"), -1);
    row("capital literal", asPort("True"), -1);
    row("literal run on", asPort("nullx"), -1);
    // A number's size does not excuse bad syntax: an out-of-range number followed by a dot is
    // still rejected.
    row("number beyond double that is not JSON", asJunk("1e400."), -1);
    row("trailing comma in an array", "[{},]", -1);
    row("trailing comma in an object", "[{\"host\": \"h\",}]", -1);
    row("leading comma", "[,{}]", -1);
    row("missing comma", "[{} {}]", -1);
    row("missing colon", "[{\"host\" \"h\"}]", -1);
    row("key that is not a string", "[{host: \"h\"}]", -1);
    row("single quotes", "[{'host': 'h'}]", -1);
    row("comment", "[{} // note\n]", -1);
    // Vertical tab and no-break space are not JSON whitespace.
    row("vertical tab between tokens", "[\v{}]", -1);
    row("no-break space between tokens", "[\xc2\xa0{}]", -1);
    row("unclosed array", "[{}", -1);
    row("unclosed nested value", "[{\"junk\": [1, {\"a\": [2]}", -1);
    row("second top-level value", "[] []", -1);
    row("extra closing bracket", "[]]", -1);
    // A byte order mark is accepted once, and only before every other byte.
    row("byte order mark twice", "\xef\xbb\xbf\xef\xbb\xbf[]", -1);
    row("byte order mark after whitespace", " \xef\xbb\xbf[]", -1);
    row("byte order mark between elements", "[{},\xef\xbb\xbf{}]", -1);
    // A UTF-16 file is rejected; the bytes must be UTF-8.
    row("UTF-16 byte order mark", QByteArray("\xff\xfe[\0]\0", 6), -1);

    // Valid JSON of the wrong shape is rejected by the file's own rule.
    row("object at the top", "{\"host\": \"h\"}", -1);
    // Every element of the array must be an object, and a single other element rejects the whole
    // file, not just that element.
    row("number in the array", "[{}, 1]", -1);
    row("string in the array", "[\"a\"]", -1);
    row("null in the array", "[{}, null]", -1);
    row("array in the array", "[[]]", -1);
}

void TestHostsFile::wholeFile() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, records);
    const std::optional<QList<HostEntry>> hosts = HostsFile::decode(bytes);
    // A rejected file maps to -1, so one column covers both outcomes.
    QCOMPARE(hosts ? int(hosts->size()) : -1, records);
}

void TestHostsFile::byteOrderMarkOnlyAtTheStart() {
    HostEntry entry;
    // Byte order marks that belong to the text must survive, even when one opens a string in the
    // encoded bytes.
    entry.name = QStringLiteral("\ufeff\ufeffname");
    entry.note = QStringLiteral("\ufeff");
    const QByteArray bytes = HostsFile::encode({entry});
    QCOMPARE(HostsFile::decode(bytes), std::optional(QList<HostEntry>{entry}));
    // A leading byte order mark on the file is skipped, while those inside the name and the note
    // are kept.
    QCOMPARE(HostsFile::decode("\xef\xbb\xbf" + bytes), std::optional(QList<HostEntry>{entry}));
}

KELVO_TEST_MAIN(TestHostsFile)
#include "tst_hostsfile.moc"
