/*
 * Runs the escape-sequence state machine over the program's output, with fast paths in feed().
 * Runs of printable ASCII go straight to printAscii(). Well-formed UTF-8 is decoded in bulk into a
 * 128-character text buffer. CSI parameter bytes and plain string bytes are taken as runs. Every
 * byte the fast paths leave goes through consume(), which continues or breaks off a pending UTF-8
 * sequence and hands other bytes to consumeAscii(). Buffered text is flushed to print() before
 * each other handler call and at the end of each feed(), so the handler sees output in input
 * order.
 */
#include "TerminalParser.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uchar Bel = 0x07;
constexpr uchar Can = 0x18;
constexpr uchar Sub = 0x1A;
constexpr uchar Esc = 0x1B;
constexpr uchar Del = 0x7F;
constexpr char32_t Replacement = 0xFFFD;

// Repeats a byte in all eight lanes of a word: everyByte(0x20) is 0x2020202020202020.
constexpr quint64 everyByte(uchar value) {
    return 0x0101010101010101ull * value;
}

// The end of the run of printable ASCII (0x20..0x7E) that starts at `from`, eight bytes at a
// time while no byte in a word is outside the range.
const uchar* printableAsciiEnd(const uchar* from, const uchar* end) {
    // Each byte outside 0x20..0x7E sets its high bit in below (under 0x20) or in aboveOrDel (0x7F
    // and up), so a word is skipped only when all eight bytes are printable. A word that fails is
    // finished byte by byte, which finds the exact end.
    while (end - from >= 8) {
        quint64 word;
        // memcpy reads a possibly unaligned word without breaking aliasing rules.
        std::memcpy(&word, from, sizeof word);
        const quint64 below = (word - everyByte(0x20)) & ~word;
        const quint64 aboveOrDel = (word + everyByte(0x01)) | word;
        if ((below | aboveOrDel) & everyByte(0x80))
            break;
        from += 8;
    }
    while (from < end && *from >= 0x20 && *from < Del)
        ++from;
    return from;
}

bool isContinuation(uchar byte) {
    return (byte & 0xC0) == 0x80;
}

// The per-length minimum rejects overlong forms: C0 80 decodes to 0, below the 0x80 a two-byte
// sequence needs. Lengths 5 and 6 can never pass, because their minimum lies above 0x10FFFF.
bool isValidCodePoint(char32_t code, int length) {
    static constexpr char32_t shortest[] = {0, 0, 0x80, 0x800, 0x10000, 0x200000, 0x4000000};
    return code >= shortest[length] && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF) &&
           code != 0xFFFE && code != 0xFFFF;
}

} // namespace

int TerminalParameters::at(int i, int fallback, bool zeroIsDefault) const {
    // With a fallback of 1, CSI A (no item), CSI -1 (omitted) and CSI 0 A all read 1 for item 0.
    if (i < 0 || i >= count)
        return fallback;
    const int value = values[i];
    if (value == omitted || (zeroIsDefault && value == 0))
        return fallback;
    return value;
}

TerminalParser::TerminalParser(TerminalParserHandler& handler)
    : handler_(handler) {}

void TerminalParser::reset() {
    state_ = State::Ground;
    utf8Remaining_ = 0;
    // Characters still buffered are dropped, not printed.
    textCount_ = 0;
    parameters_.count = 0;
    intermediateCount_ = 0;
    string_.resize(0);
    stringOverflow_ = false;
}

void TerminalParser::feed(QByteArrayView bytes) {
    auto next = reinterpret_cast<const uchar*>(bytes.data());
    const auto end = next + bytes.size();
    while (next < end) {
        // Fast paths start only on a character boundary; while a UTF-8 sequence is pending, each
        // byte goes through consume().
        if (utf8Remaining_ == 0) {
            if (state_ == State::Ground) {
                const uchar* run = printableAsciiEnd(next, end);
                if (run != next) {
                    // Buffered decoded text goes out first, so it reaches the handler before this
                    // ASCII run.
                    flushText();
                    handler_.printAscii(reinterpret_cast<const char*>(next), run - next);
                    next = run;
                    continue;
                }
                // Bulk decoding stops at the first sequence that is cut off by the end of the
                // chunk, invalid or not UTF-8; consume() then takes it byte by byte. A lead byte
                // at the end of the chunk thus leaves utf8Remaining_ set for the next feed().
                run = decodeText(next, end);
                if (run != next) {
                    next = run;
                    continue;
                }
            } else if (state_ == State::CsiEntry || state_ == State::CsiParameter) {
                const uchar* run = next;
                // Bytes 0x30..0x3B (digits, ':' and ';') are parameter bytes. The state becomes
                // CsiParameter, as headerByte() would set it.
                while (run < end && *run >= '0' && *run <= ';')
                    parameterByte(*run++);
                if (run != next) {
                    state_ = State::CsiParameter;
                    next = run;
                    continue;
                }
            } else if (state_ >= State::DcsPassthrough && state_ <= State::IgnoredString) {
                // Used in the string states between DcsPassthrough and IgnoredString, which
                // depends on the enum order. StringEscape is outside that range and takes its
                // bytes one at a time.
                const uchar* run = appendStringRun(next, end);
                if (run != next) {
                    next = run;
                    continue;
                }
            }
        }
        consume(*next++);
    }
    flushText();
}

// The plain bytes of a string in one step: everything up to the next control or DEL.
const uchar* TerminalParser::appendStringRun(const uchar* from, const uchar* end) {
    const uchar* run = from;
    // Bytes 0x80 and up belong to the run, so payloads stay raw bytes. Only OSC and DCS keep them;
    // the ignored strings just skip them.
    while (run < end && *run >= 0x20 && *run != Del)
        ++run;
    if (state_ == State::OscString || state_ == State::DcsPassthrough)
        appendToString(reinterpret_cast<const char*>(from), run - from);
    return run;
}

// Well-formed UTF-8 sequences wholly inside this read, decoded straight into the text buffer;
// anything else is left to consume().
const uchar* TerminalParser::decodeText(const uchar* from, const uchar* end) {
    while (from < end) {
        const uchar lead = *from;
        const qsizetype left = end - from;
        char32_t character;
        int length;
        // The lead ranges leave out C0, C1 and F5..FF, so those bytes fall to consume() and become
        // U+FFFD there.
        if (lead >= 0xC2 && lead <= 0xDF && left >= 2 && isContinuation(from[1])) {
            // C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
            character = (char32_t(lead & 0x1F) << 6) | (from[1] & 0x3F);
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF && left >= 3 && isContinuation(from[1]) &&
                   isContinuation(from[2])) {
            character =
                (char32_t(lead & 0x0F) << 12) | (char32_t(from[1] & 0x3F) << 6) | (from[2] & 0x3F);
            length = 3;
        } else if (lead >= 0xF0 && lead <= 0xF4 && left >= 4 && isContinuation(from[1]) &&
                   isContinuation(from[2]) && isContinuation(from[3])) {
            character = (char32_t(lead & 0x07) << 18) | (char32_t(from[1] & 0x3F) << 12) |
                        (char32_t(from[2] & 0x3F) << 6) | (from[3] & 0x3F);
            length = 4;
        } else {
            break;
        }
        // A decoded but invalid code point is left to consume(), which turns the whole sequence
        // into one U+FFFD. Two examples are E0 80 80 (overlong, code 0) and ED A0 80 (code 0xD800,
        // a surrogate).
        if (!isValidCodePoint(character, length))
            break;
        from += length;
        if (character < 0xA0)
            continue; // an encoded C1 control: ignored, as xterm does
        // When all 128 places are full, the buffer goes to print() before the next character is
        // stored.
        if (textCount_ == textCapacity)
            flushText();
        text_[textCount_++] = character;
    }
    return from;
}

void TerminalParser::consume(uchar byte) {
    if (utf8Remaining_ > 0) {
        if (isContinuation(byte)) {
            continueUtf8(byte);
            return;
        }
        // A pending sequence cut short by a byte that is not a continuation gives one U+FFFD, and
        // that byte is then handled afresh.
        utf8Remaining_ = 0;
        consumeCharacter(Replacement);
    }
    // In the string states, bytes 0x80 and up are payload, not UTF-8; this depends on the enum
    // order.
    const bool decodes = state_ < State::DcsPassthrough;
    if (byte >= 0x80 && decodes)
        beginUtf8(byte);
    else
        consumeAscii(byte);
}

void TerminalParser::beginUtf8(uchar lead) {
    // 0x80..0xBF (a stray continuation), 0xFE and 0xFF cannot begin a sequence.
    if (lead < 0xC0 || lead > 0xFD) {
        consumeCharacter(Replacement);
        return;
    }
    utf8Length_ = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF8 ? 4 : lead < 0xFC ? 5 : 6;
    // The lead keeps only the bits below its length marker: for E2 (length 3), 0x7F >> 3 = 0x0F
    // keeps 0x2.
    utf8Code_ = lead & (0x7F >> utf8Length_);
    utf8Remaining_ = utf8Length_ - 1;
}

void TerminalParser::continueUtf8(uchar byte) {
    utf8Code_ = (utf8Code_ << 6) | (byte & 0x3F);
    if (--utf8Remaining_ == 0)
        consumeCharacter(isValidCodePoint(utf8Code_, utf8Length_) ? utf8Code_ : Replacement);
}

void TerminalParser::consumeCharacter(char32_t character) {
    if (character < 0xA0)
        return; // an encoded C1 control: ignored, as xterm does
    // Outside Ground, a non-ASCII character aborts an escape or CSI sequence and is dropped. In a
    // DCS header it switches to DcsIgnore, which still waits for ST.
    switch (state_) {
    case State::Ground:
        if (textCount_ == textCapacity)
            flushText();
        text_[textCount_++] = character;
        break;
    case State::DcsEntry:
    case State::DcsParameter:
    case State::DcsIntermediate:
        state_ = State::DcsIgnore;
        break;
    default:
        state_ = State::Ground;
        break;
    }
}

// A byte below 0x80, or any byte inside a string.
void TerminalParser::consumeAscii(uchar byte) {
    // After an ESC inside a string, '\' completes ST. Any other byte abandons the string
    // undispatched: the ESC begins a new escape sequence, and the byte is processed inside it.
    if (state_ == State::StringEscape) {
        if (byte == '\\') {
            finishString();
            return;
        }
        enterEscape();
        consume(byte);
        return;
    }
    if (byte == Esc) {
        // Inside a string, ESC only marks a possible ST; stringState_ remembers which string to
        // finish.
        if (state_ >= State::DcsPassthrough && state_ <= State::IgnoredString) {
            stringState_ = state_;
            state_ = State::StringEscape;
        } else {
            enterEscape();
        }
        return;
    }
    if (byte == Can || byte == Sub) {
        state_ = State::Ground;
        return;
    }
    if (byte == Del)
        return;

    // BEL ends an OSC, and DCS payload keeps C0 controls. DCS headers and ignored strings drop
    // them. In every other state a control executes at once and the current sequence goes on.
    if (byte < 0x20) {
        switch (state_) {
        case State::OscString:
            if (byte == Bel)
                dispatchOsc(true);
            break;
        case State::DcsPassthrough:
            appendToString(reinterpret_cast<const char*>(&byte), 1);
            break;
        case State::DcsEntry:
        case State::DcsParameter:
        case State::DcsIntermediate:
        case State::DcsIgnore:
        case State::IgnoredString:
            break;
        default:
            execute(byte);
            break;
        }
        return;
    }

    switch (state_) {
    // Reached when a printable byte cuts a pending UTF-8 sequence short, for example, since feed()
    // skips its fast path then.
    case State::Ground: {
        const char ascii = char(byte);
        flushText();
        handler_.printAscii(&ascii, 1);
        break;
    }
    case State::Escape:
        // Controls were handled above, so this branch sees 0x20..0x2F, the intermediates.
        if (byte <= 0x2F) {
            collect(byte);
            state_ = State::EscapeIntermediate;
        } else if (byte == '[') {
            enterSequence(State::CsiEntry);
        } else if (byte == 'P') {
            enterSequence(State::DcsEntry);
        } else if (byte == ']') {
            enterString(State::OscString);
        } else if (byte == 'X' || byte == '^' || byte == '_') {
            enterString(State::IgnoredString);
        } else {
            dispatchEscape(byte);
        }
        break;
    case State::EscapeIntermediate:
        if (byte <= 0x2F)
            collect(byte);
        else
            dispatchEscape(byte);
        break;
    case State::CsiEntry:
    case State::CsiParameter:
    case State::CsiIntermediate:
    case State::DcsEntry:
    case State::DcsParameter:
    case State::DcsIntermediate:
        headerByte(byte);
        break;
    // Bytes are swallowed up to a final byte (0x40 and up), and nothing is dispatched.
    case State::CsiIgnore:
        if (byte >= 0x40)
            state_ = State::Ground;
        break;
    case State::OscString:
    case State::DcsPassthrough:
        appendToString(reinterpret_cast<const char*>(&byte), 1);
        break;
    case State::DcsIgnore:
    case State::IgnoredString:
    case State::StringEscape:
        break;
    }
}

// CSI and DCS share the grammar of their parameters, intermediates and final byte.
void TerminalParser::headerByte(uchar byte) {
    // Depends on every DCS header state following CsiIgnore in the enum, so one body serves CSI
    // and DCS.
    const bool dcs = state_ >= State::DcsEntry;
    const State parameter = dcs ? State::DcsParameter : State::CsiParameter;
    const State intermediate = dcs ? State::DcsIntermediate : State::CsiIntermediate;
    const State ignore = dcs ? State::DcsIgnore : State::CsiIgnore;

    // A final byte dispatches a CSI at once. For DCS it only closes the header and begins the
    // payload.
    if (byte >= 0x40) {
        finishParameters();
        if (dcs) {
            dcsFinal_ = char(byte);
            string_.resize(0);
            stringOverflow_ = false;
            state_ = State::DcsPassthrough;
        } else {
            dispatchCsi(byte);
        }
    } else if (byte <= 0x2F) {
        collect(byte);
        state_ = intermediate;
    } else if (state_ == intermediate) {
        // For example, in CSI 1 $ 2 p the '2' after '$' sends the sequence to the ignore state.
        state_ = ignore; // a parameter byte after an intermediate
    } else if (byte <= ';') {
        parameterByte(byte);
        state_ = parameter;
    } else if (state_ == parameter) {
        // Bytes '<'..'?' are private markers and are allowed only before any parameter. CSI ? 25 h
        // collects '?' and then reads 25, while CSI 2 ? h is ignored.
        state_ = ignore; // a private marker after the parameters began
    } else {
        collect(byte);
        state_ = parameter;
    }
}

void TerminalParser::enterEscape() {
    intermediateCount_ = 0;
    intermediatesOverflow_ = false;
    state_ = State::Escape;
}

void TerminalParser::enterSequence(State state) {
    parameters_.count = 0;
    parameter_ = TerminalParameters::omitted;
    parameterIsSub_ = false;
    parametersStarted_ = false;
    intermediateCount_ = 0;
    intermediatesOverflow_ = false;
    state_ = state;
}

void TerminalParser::enterString(State state) {
    string_.resize(0);
    stringOverflow_ = false;
    state_ = state;
}

void TerminalParser::collect(uchar byte) {
    // With more than four intermediates the overflow flag is set, and the dispatch then drops the
    // whole sequence rather than pass it on shortened.
    if (intermediateCount_ < intermediateCapacity)
        intermediates_[intermediateCount_++] = char(byte);
    else
        intermediatesOverflow_ = true;
}

void TerminalParser::parameterByte(uchar byte) {
    parametersStarted_ = true;
    if (byte <= '9') {
        const int digit = byte - '0';
        // Digits add up, clamped to 65535: CSI 99999 A reads 65535. An omitted item (-1) starts
        // from the digit itself.
        parameter_ = parameter_ < 0
                         ? digit
                         : std::min(parameter_ * 10 + digit, int(TerminalParameters::maxValue));
        return;
    }
    // ';' or ':' closes the current item, and ':' makes the next one a sub-parameter. For example,
    // 38:2:1:2:3 gives 38 followed by four sub-items.
    pushParameter();
    parameterIsSub_ = byte == ':';
}

void TerminalParser::pushParameter() {
    // Items past 32 are read but dropped, and the count stays at capacity.
    if (parameters_.count < TerminalParameters::capacity) {
        parameters_.values[parameters_.count] = parameter_;
        parameters_.subParameter[parameters_.count] = parameterIsSub_;
        ++parameters_.count;
    }
    parameter_ = TerminalParameters::omitted;
}

void TerminalParser::finishParameters() {
    // With no parameter bytes the count stays 0. A trailing ';' pushes an omitted item: CSI 5 ; H
    // gives 5 and omitted.
    if (parametersStarted_)
        pushParameter();
    parametersStarted_ = false;
}

void TerminalParser::appendToString(const char* bytes, qsizetype count) {
    if (stringOverflow_)
        return;
    // Once the payload would pass stringLimit, the flag stays set until the next string begins,
    // and the dispatch drops that string whole.
    if (string_.size() + count > TerminalParser::stringLimit) {
        stringOverflow_ = true;
        return;
    }
    string_.append(bytes, count);
}

void TerminalParser::finishString() {
    switch (stringState_) {
    case State::OscString:
        dispatchOsc(false);
        break;
    case State::DcsPassthrough:
        dispatchDcs();
        break;
    // DcsIgnore and the SOS, PM and APC strings end here, and nothing is dispatched.
    default:
        state_ = State::Ground;
        break;
    }
}

void TerminalParser::flushText() {
    if (textCount_ == 0)
        return;
    const int count = textCount_;
    textCount_ = 0;
    handler_.print(text_, count);
}

void TerminalParser::execute(uchar control) {
    flushText();
    handler_.execute(control);
}

void TerminalParser::dispatchEscape(uchar final) {
    // The state goes back to Ground before the overflow check, so a dropped sequence leaves the
    // parser ready for the next byte.
    state_ = State::Ground;
    if (intermediatesOverflow_)
        return;
    flushText();
    handler_.escDispatch(intermediates(), char(final));
}

void TerminalParser::dispatchCsi(uchar final) {
    state_ = State::Ground;
    if (intermediatesOverflow_)
        return;
    flushText();
    handler_.csiDispatch(parameters_, intermediates(), char(final));
}

void TerminalParser::dispatchOsc(bool bellTerminated) {
    state_ = State::Ground;
    if (stringOverflow_)
        return;
    flushText();
    handler_.oscDispatch(string_, bellTerminated);
}

void TerminalParser::dispatchDcs() {
    state_ = State::Ground;
    // The DCS header's parameters and intermediates were not touched while the payload was read,
    // so they are passed with it.
    if (stringOverflow_ || intermediatesOverflow_)
        return;
    flushText();
    handler_.dcsDispatch(parameters_, intermediates(), dcsFinal_, string_);
}
