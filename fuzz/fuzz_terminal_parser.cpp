// Feeds arbitrary bytes to the parser, checks every call against the parser's contract, and
// checks that feeding the same bytes one at a time gives the same calls.
#include "Terminal/TerminalParser.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Prints what broke to stderr and aborts, so libFuzzer keeps the input that caused it; a holding
// condition returns at once.
void check(bool condition, const char* what) {
    if (condition)
        return;
    std::fprintf(stderr, "parser contract broken: %s\n", what);
    std::abort();
}

// Intermediate bytes are 0x20 through 0x2F, space through '/'.
bool isIntermediate(char c) {
    return c >= 0x20 && c <= 0x2F;
}

// A private marker byte from 0x3C to 0x3F may stand only first, and only where markerAllowed is
// true: CSI and DCS pass true, ESC passes false. More than four bytes fails whatever they are.
void checkIntermediates(QByteArrayView intermediates, bool markerAllowed) {
    check(intermediates.size() <= 4, "at most four intermediates");
    for (qsizetype i = 0; i < intermediates.size(); ++i) {
        const char c = intermediates[i];
        const bool marker = markerAllowed && i == 0 && c >= 0x3C && c <= 0x3F;
        check(marker || isIntermediate(c), "intermediate byte");
    }
}

// Each value is either the omitted sentinel or within 0..maxValue; the first item can never be a
// sub-parameter, since a sub-parameter belongs to the item before it.
void checkParameters(const TerminalParameters& parameters) {
    check(parameters.count >= 0 && parameters.count <= TerminalParameters::capacity,
          "parameter count");
    for (int i = 0; i < parameters.count; ++i) {
        const int value = parameters.values[i];
        check(value == TerminalParameters::omitted ||
                  (value >= 0 && value <= TerminalParameters::maxValue),
              "parameter value");
        check(i > 0 || !parameters.subParameter[i], "first item is no sub-parameter");
    }
}

// Checks each call and writes it down; adjacent text is merged, as feeding in pieces may cut
// runs of text differently.
class CheckingHandler : public TerminalParserHandler {
public:
    // Every call in order: text runs as 't' then their bytes, other calls as a kind letter, the
    // intermediates, '|', the content's length, ':' and the content.
    QByteArray transcript;

    void printAscii(const char* bytes, qsizetype count) override {
        check(count > 0, "empty ASCII run");
        for (qsizetype i = 0; i < count; ++i)
            check(bytes[i] >= 0x20 && bytes[i] < 0x7F, "printable ASCII");
        text(QByteArrayView(bytes, count));
    }
    void print(const char32_t* characters, qsizetype count) override {
        check(count > 0, "empty text");
        for (qsizetype i = 0; i < count; ++i) {
            const char32_t c = characters[i];
            // Code points below 0xA0, surrogates, values past 0x10FFFF and the noncharacters
            // U+FFFE and U+FFFF must never come out as printable.
            check(c >= 0xA0 && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF) && c != 0xFFFE &&
                      c != 0xFFFF,
                  "printable character");
            // Each character is written as the byte 0xFF and then its four raw bytes; ASCII text
            // bytes are all below 0x7F, so the fixed-length form cannot be mistaken for ASCII
            // text.
            text("\xff");
            text(QByteArrayView(reinterpret_cast<const char*>(&c), sizeof c));
        }
    }
    void execute(char32_t control) override {
        // CAN, SUB and ESC must never reach the handler as controls; every other byte below 0x20
        // may.
        check(control < 0x20 && control != 0x18 && control != 0x1A && control != 0x1B,
              "C0 control");
        record('x', {}, QByteArray(1, char(control)));
    }
    void escDispatch(QByteArrayView intermediates, char final) override {
        checkIntermediates(intermediates, false);
        check(final >= 0x30 && final <= 0x7E, "ESC final");
        record('e', intermediates, QByteArray(1, final));
    }
    void csiDispatch(const TerminalParameters& parameters, QByteArrayView intermediates,
                     char final) override {
        checkParameters(parameters);
        checkIntermediates(intermediates, true);
        check(final >= 0x40 && final <= 0x7E, "CSI final");
        record('c', intermediates, serialized(parameters).append(final));
    }
    void oscDispatch(QByteArrayView payload, bool bellTerminated) override {
        // Bytes at 0x80 and above pass, as they are compared as uchar, so UTF-8 in a title is
        // allowed; C0 controls and DEL are not.
        check(payload.size() <= TerminalParser::stringLimit, "OSC length");
        for (char c : payload)
            check(uchar(c) >= 0x20 && c != 0x7F, "OSC byte");
        // The terminator is kept as 'b' for BEL or 's' otherwise, so both feedings must also agree
        // on how the string ended.
        record('o', {}, payload.toByteArray().append(bellTerminated ? 'b' : 's'));
    }
    void dcsDispatch(const TerminalParameters& parameters, QByteArrayView intermediates, char final,
                     QByteArrayView payload) override {
        checkParameters(parameters);
        checkIntermediates(intermediates, true);
        check(final >= 0x40 && final <= 0x7E, "DCS final");
        check(payload.size() <= TerminalParser::stringLimit, "DCS length");
        record('d', intermediates, serialized(parameters).append(final).append(payload));
    }

private:
    // A 't' opens a run only after a non-text call, so "ab" arriving as one call or as "a" then
    // "b" gives "tab" both ways.
    void text(QByteArrayView bytes) {
        if (!inText_)
            transcript += 't';
        inText_ = true;
        transcript += bytes;
    }
    // The length prefix keeps boundaries unambiguous whatever the content holds: execute of 0x07
    // writes "x|1:" and then that byte.
    void record(char kind, QByteArrayView intermediates, const QByteArray& content) {
        inText_ = false;
        transcript.append(kind).append(intermediates).append('|');
        transcript.append(QByteArray::number(content.size())).append(':').append(content);
    }
    // Each item is prefixed ';' or, for a sub-parameter, ':', so 38 followed by sub-parameter 2
    // gives ";38:2"; omitted items appear as the sentinel's number.
    static QByteArray serialized(const TerminalParameters& parameters) {
        QByteArray result;
        for (int i = 0; i < parameters.count; ++i)
            result.append(parameters.subParameter[i] ? ':' : ';')
                .append(QByteArray::number(parameters.values[i]));
        return result;
    }

    bool inText_ = false;
};

} // namespace

// Two parsers with their own handlers take the same input, one in a single feed and one a byte at
// a time; each handler checks every call's contract while it is fed.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView input(reinterpret_cast<const char*>(data), qsizetype(size));

    CheckingHandler whole;
    TerminalParser wholeParser(whole);
    wholeParser.feed(input);

    CheckingHandler bytes;
    TerminalParser bytesParser(bytes);
    for (qsizetype i = 0; i < input.size(); ++i)
        bytesParser.feed(input.sliced(i, 1));

    // Any difference in calls, arguments or their order aborts with the input kept.
    check(whole.transcript == bytes.transcript, "same calls whatever the split");
    return 0;
}
