// Splits a program's output into printable text, controls and escape sequences, after the DEC
// ANSI-compatible state machine, with UTF-8 decoding. Bounded everywhere: what it keeps never
// grows with the input, and nothing a program prints can make it fail.
//
// Behaviour taken from xterm in UTF-8 mode:
// - Raw bytes 0x80..0x9F are invalid UTF-8, not C1 controls: each gives U+FFFD.
// - UTF-8-encoded C1 code points (U+0080..U+009F, frequent in mojibake) are ignored: neither
//   shown nor executed, so they never move the cursor or erase anything.
// - A lead byte announces a length (C0..FD: 2 to 6 bytes); a complete but invalid sequence
//   (overlong, surrogate, above U+10FFFF, U+FFFE, U+FFFF) is one U+FFFD, as is a stray
//   continuation byte, FE or FF, and a sequence cut short by another byte, which then counts
//   afresh.
// - CAN and SUB abort any sequence and show nothing; ESC inside a sequence starts a new one.
// - A non-ASCII character inside an escape or control sequence aborts it and is dropped; inside
//   a DCS header it turns the rest of the string into one that is ignored.
// - OSC ends with BEL or ESC \; DCS, SOS, PM and APC only with ESC \. Their payload is kept
//   as raw bytes (C0 controls left out, except in DCS), so 0x9C never ends them.
#pragma once

#include <QByteArray>
#include <QByteArrayView>

struct TerminalParameters {
    static constexpr int capacity = 32;    // parameters and sub-parameters together
    static constexpr int maxValue = 65535; // larger values are clamped
    static constexpr int omitted = -1;

    int count = 0;
    int values[capacity];        // `omitted` where the parameter was empty
    bool subParameter[capacity]; // true when the item followed a ':' (belongs to the one before)

    // The value of the i-th item, or `fallback` when it is missing, omitted (or 0 when
    // `zeroIsDefault`, xterm's rule for counts and positions).
    int at(int i, int fallback, bool zeroIsDefault = true) const;
};

class TerminalParserHandler {
public:
    virtual ~TerminalParserHandler() = default;
    // A run of printable ASCII (0x20..0x7E) in ground state: the fast path.
    virtual void printAscii(const char* bytes, qsizetype count) = 0;
    // Decoded characters of U+00A0 and above (U+FFFD for each invalid UTF-8 sequence).
    virtual void print(const char32_t* characters, qsizetype count) = 0;
    // A C0 control (0x00..0x1F) other than ESC, CAN and SUB; DEL is ignored. No C1 control
    // arrives: in UTF-8, raw bytes 0x80..0x9F are invalid and encoded ones are ignored.
    virtual void execute(char32_t control) = 0;
    // ESC with intermediates (0x20..0x2F) and its final byte.
    virtual void escDispatch(QByteArrayView intermediates, char final) = 0;
    // CSI: `intermediates` holds the private marker first when present ('?', '>', '<', '='),
    // then the intermediate bytes.
    virtual void csiDispatch(const TerminalParameters& parameters, QByteArrayView intermediates,
                             char final) = 0;
    // OSC payload (bounded); `bellTerminated` tells how it ended, so an answer can end alike.
    virtual void oscDispatch(QByteArrayView payload, bool bellTerminated) = 0;
    // DCS with its parameters, intermediates, final and payload (bounded).
    virtual void dcsDispatch(const TerminalParameters& parameters, QByteArrayView intermediates,
                             char final, QByteArrayView payload) = 0;
};

class TerminalParser {
public:
    static constexpr qsizetype stringLimit = 16 * 1024; // OSC and DCS payloads beyond are dropped

    explicit TerminalParser(TerminalParserHandler& handler);
    // Any split of the same bytes over several calls gives the same calls on the handler, but
    // for where runs of text are cut between printAscii() and print() calls.
    void feed(QByteArrayView bytes);
    // Back to ground state, partial UTF-8 and sequences dropped (RIS).
    void reset();

private:
    // The order matters: the states before DcsPassthrough decode UTF-8, the strings follow.
    enum class State : quint8 {
        Ground,
        Escape,
        EscapeIntermediate,
        CsiEntry,
        CsiParameter,
        CsiIntermediate,
        CsiIgnore,
        DcsEntry,
        DcsParameter,
        DcsIntermediate,
        DcsPassthrough,
        DcsIgnore,
        OscString,
        IgnoredString, // SOS, PM and APC
        StringEscape,  // ESC seen inside a string: ST when '\' follows
    };

    static constexpr int intermediateCapacity = 4; // private marker and intermediates
    static constexpr int textCapacity = 128;

    const uchar* decodeText(const uchar* from, const uchar* end);
    void consume(uchar byte);
    void consumeAscii(uchar byte);
    void consumeCharacter(char32_t character);
    void beginUtf8(uchar lead);
    void continueUtf8(uchar byte);
    void headerByte(uchar byte);

    void enterEscape();
    void enterSequence(State state);
    void enterString(State state);
    void collect(uchar byte);
    void parameterByte(uchar byte);
    void pushParameter();
    void finishParameters();
    void appendToString(const char* bytes, qsizetype count);
    const uchar* appendStringRun(const uchar* from, const uchar* end);
    void finishString();

    void flushText();
    void execute(uchar control);
    void dispatchEscape(uchar final);
    void dispatchCsi(uchar final);
    void dispatchOsc(bool bellTerminated);
    void dispatchDcs();

    QByteArrayView intermediates() const { return {intermediates_, intermediateCount_}; }

    TerminalParserHandler& handler_;
    State state_ = State::Ground;
    State stringState_ = State::Ground; // the string an ESC interrupted, in StringEscape

    char32_t utf8Code_ = 0;
    int utf8Remaining_ = 0; // continuation bytes still expected
    int utf8Length_ = 0;

    TerminalParameters parameters_;
    int parameter_ = TerminalParameters::omitted; // the item being read
    bool parameterIsSub_ = false;
    bool parametersStarted_ = false;
    char intermediates_[intermediateCapacity] = {};
    int intermediateCount_ = 0;
    bool intermediatesOverflow_ = false;
    char dcsFinal_ = 0;

    QByteArray string_;
    bool stringOverflow_ = false;

    char32_t text_[textCapacity];
    int textCount_ = 0;
};
