/*
 * Scans terminal output in one pass with a small state machine (ground, escape, CSI, string and
 * string escape), and passes ordinary runs to the sink as slices of the read, not byte by byte.
 * runStart_ marks the first byte of the read not yet passed on, sequenceStart_ marks the escape
 * being parsed in this read, and held_ keeps the bytes of a sequence begun in an earlier read.
 * Between reads only the state, held_, partialCharacter_ and the string survive, because both
 * pointers are cleared at the end of feed(). A sequence that is taken out is cut from the run; one
 * that passes on stays in it or, when held, is flushed first.
 */
#include "ControlSequenceFilter.h"

#include <cstring>

namespace {

constexpr uchar Esc = 0x1B;
constexpr uchar Bel = 0x07;
constexpr uchar Can = 0x18;
constexpr uchar Sub = 0x1A;

// A sequence cut over reads is held back at most this long; a longer one passes on as it is.
constexpr qsizetype maxHeld = 4096;

// Reads the leading decimal digits and stops at the first other byte, such as a ':' subparameter.
// The value is capped at 100000 so that long digit runs cannot overflow: "38:2" gives 38, and an
// empty part gives 0.
int parameterValue(QByteArrayView part) {
    int value = 0;
    for (char c : part) {
        if (c < '0' || c > '9')
            break;
        value = qMin(value * 10 + (c - '0'), 100000);
    }
    return value;
}

// The length of the UTF-8 sequence that starts with `lead`, 1 for anything else.
int sequenceLength(uchar lead) {
    return lead >= 0xF0 && lead <= 0xF7 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
}

// How many bytes at the end of `text` begin a UTF-8 sequence that is not complete yet.
qsizetype incompleteTail(QByteArrayView text) {
    // Looks back at most three bytes, past continuation bytes, to the nearest lead byte, and
    // returns how many bytes to hold if that lead needs more than are there. A text ending E4 B8
    // stops at E4 with back 2; 3 > 2, so 2 bytes wait. A final ASCII byte or a whole character
    // gives 0.
    for (qsizetype back = 1; back <= qMin<qsizetype>(3, text.size()); ++back) {
        const auto byte = uchar(text[text.size() - back]);
        if ((byte & 0xC0) == 0x80)
            continue;
        return byte >= 0xC0 && sequenceLength(byte) > back ? back : 0;
    }
    return 0;
}

} // namespace

ControlSequenceFilter::ControlSequenceFilter(Sink& sink)
    : sink_(sink) {}

// Walks the semicolon-separated list, where i == size closes the last part, and lets the last
// faint-related parameter decide: 0 or 22 clears, 2 sets, and anything else leaves it alone. An
// empty list is SGR 0 and so clears. The arguments of a 38, 48 or 58 colour given with semicolons
// are skipped. In "38;5;2", form sees 5, skip becomes 1 and the 2 is passed over as a colour
// index. In "38;2;2;2;2", all three channels are skipped. A colon form carries its arguments in
// one part and needs no skipping.
std::optional<bool> ControlSequenceFilter::faintChange(QByteArrayView parameters) {
    if (parameters.isEmpty())
        return false;
    std::optional<bool> result;
    int skip = 0;      // colour arguments still to pass over
    bool form = false; // the next parameter says how many follow a 38, 48 or 58
    qsizetype from = 0;
    for (qsizetype i = 0; i <= parameters.size(); ++i) {
        if (i < parameters.size() && parameters[i] != ';')
            continue;
        const QByteArrayView part = parameters.sliced(from, i - from);
        from = i + 1;
        const int value = parameterValue(part);
        if (form) {
            form = false;
            skip = value == 5 ? 1 : value == 2 ? 3 : 0;
        } else if (skip > 0) {
            --skip;
        } else if (value == 0 || value == 22) {
            result = false;
        } else if (value == 2) {
            result = true;
        } else if ((value == 38 || value == 48 || value == 58) && !part.contains(':')) {
            // Colour arguments follow as parameters of their own: 5;n or 2;r;g;b.
            form = true;
        }
    }
    return result;
}

void ControlSequenceFilter::feed(QByteArrayView bytes) {
    // A character left incomplete by the last read is completed first from the leading
    // continuation bytes of this read. If this read ends before the character is whole, it keeps
    // waiting. If another byte comes first, the partial character goes on as it is.
    if (!partialCharacter_.isEmpty()) {
        // libvterm 0.1.4 garbles a character split over two writes: it goes over whole.
        const qsizetype missing =
            sequenceLength(uchar(partialCharacter_[0])) - partialCharacter_.size();
        qsizetype taken = 0;
        while (taken < missing && taken < bytes.size() && (uchar(bytes[taken]) & 0xC0) == 0x80)
            ++taken;
        partialCharacter_.append(bytes.first(taken));
        bytes = bytes.sliced(taken);
        if (taken < missing && bytes.isEmpty())
            return;
        sink_.passThrough(partialCharacter_);
        partialCharacter_.clear();
    }
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    // The whole read starts as the pending run; bytes leave it only when they are passed on or cut
    // out.
    runStart_ = p;
    sequenceStart_ = nullptr;

    while (p < end) {
        switch (state_) {
        case State::Ground: {
            // In ground state only ESC matters, so memchr skips plain text in one call and the
            // text stays in the pending run.
            const void* escape = std::memchr(p, Esc, size_t(end - p));
            if (!escape) {
                p = end;
                break;
            }
            p = static_cast<const char*>(escape);
            sequenceStart_ = p++;
            escapeIntermediates_.resize(0);
            state_ = State::Escape;
            break;
        }
        case State::Escape: {
            const char c = *p++;
            const auto u = uchar(c);
            const bool plain = escapeIntermediates_.isEmpty();
            // A new ESC ends the sequence so far, which passes on, and starts a fresh sequence at
            // this byte.
            if (u == Esc) {
                finishSequence(p - 1, false);
                sequenceStart_ = p - 1;
                escapeIntermediates_.resize(0);
            } else if (u == Can || u == Sub) {
                // CAN and SUB stay in the run with the sequence they cancel, and libvterm does the
                // cancelling.
                finishSequence(p, false);
                state_ = State::Ground;
            } else if (u < 0x20) {
                // A control inside a sequence is carried out in place by libvterm.
            } else if (u <= 0x2F) {
                escapeIntermediates_ += c;
            } else if (plain && c == '[') {
                csiParameters_.resize(0);
                csiLeader_ = 0;
                csiIntermediate_ = false;
                sequenceCut_ = false;
                state_ = State::Csi;
            } else if (plain && c == ']') {
                beginString(StringKind::Osc, p);
            } else if (plain && c == 'P') {
                beginString(StringKind::Dcs, p);
            } else if (plain && (c == 'X' || c == '^' || c == '_')) {
                beginString(StringKind::Ignored, p);
            } else {
                // ESC SP G and ESC SP F are tracked so that the device-attributes answer uses the
                // matching CSI form.
                if (plain && c == 'c')
                    eightBit_ = false; // a full reset goes back to 7-bit controls
                else if (escapeIntermediates_ == " " && (c == 'G' || c == 'F'))
                    eightBit_ = c == 'G';
                finishSequence(p, false);
                state_ = State::Ground;
            }
            break;
        }
        case State::Csi: {
            // Parameters are kept up to 256 bytes. A leader among '<', '=', '>' and '?' counts
            // only as the first byte. Intermediates are only noted, because any CSI with them
            // passes on untouched.
            const char c = *p++;
            const auto u = uchar(c);
            if (u == Esc) {
                finishSequence(p - 1, false);
                sequenceStart_ = p - 1;
                escapeIntermediates_.resize(0);
                state_ = State::Escape;
            } else if (u == Can || u == Sub) {
                finishSequence(p, false);
                state_ = State::Ground;
            } else if (u >= 0x40 && u <= 0x7E) {
                // finishCsi() leaves the state as it is, so ground is set here before the call.
                state_ = State::Ground;
                finishCsi(c, p);
            } else if (u >= 0x20 && u <= 0x2F) {
                csiIntermediate_ = true;
            } else if (u >= 0x3C && u <= 0x3F && csiParameters_.isEmpty() && !csiLeader_) {
                csiLeader_ = c;
            } else if (u >= 0x30 && u <= 0x3F && csiParameters_.size() < 256) {
                csiParameters_ += c;
            }
            break;
        }
        case State::Osc:
        case State::Dcs:
        case State::Ignored: {
            // Find the end of the string's plain content in one step.
            const char* q = p;
            // String content is every byte from 0x20 up, so UTF-8 in a title is kept. The scan
            // stops at the first control byte.
            while (q < end && uchar(*q) >= 0x20)
                ++q;
            // Once a string passes maxStringLength it stops growing and is dropped when it ends.
            // APC, PM and SOS content is never stored.
            if (stringKind_ != StringKind::Ignored && !stringOverflow_) {
                if (string_.size() + (q - p) > maxStringLength)
                    stringOverflow_ = true;
                else
                    string_.append(p, q - p);
            }
            p = q;
            if (p == end)
                break;
            const auto u = uchar(*p++);
            // BEL ends only an OSC. A DCS or an ignored string goes on past it, and other controls
            // inside a string are skipped.
            if (u == Bel && stringKind_ == StringKind::Osc) {
                finishString();
                runStart_ = p;
            } else if (u == Esc) {
                state_ = State::StringEscape;
            } else if (u == Can || u == Sub) {
                // CAN or SUB abandons the string and hands on nothing; the bytes after it start a
                // new run.
                state_ = State::Ground;
                runStart_ = p;
            }
            break;
        }
        case State::StringEscape:
            if (*p == '\\') {
                ++p;
                finishString();
                runStart_ = p;
            } else {
                // Any other escape cuts the string off and starts a sequence of its own.
                state_ = State::Escape;
                escapeIntermediates_.resize(0);
                held_ = QByteArray(1, char(Esc));
                sequenceStart_ = nullptr;
                runStart_ = p;
            }
            break;
        }
    }

    // In ground state the pending run passes on, except for an incomplete UTF-8 tail that waits
    // for the next read.
    switch (state_) {
    case State::Ground: {
        const QByteArrayView run(runStart_, end - runStart_);
        const qsizetype tail = incompleteTail(run);
        if (run.size() > tail)
            sink_.passThrough(run.first(run.size() - tail));
        partialCharacter_ = run.last(tail).toByteArray();
        break;
    }
    case State::Escape:
    case State::Csi:
        // The run before the sequence passes on now, and the sequence's bytes go to held_ until
        // its end decides their fate. With sequenceStart_ null, everything from runStart_ belongs
        // to a sequence begun earlier.
        if (sequenceStart_) {
            if (sequenceStart_ > runStart_)
                sink_.passThrough(QByteArrayView(runStart_, sequenceStart_ - runStart_));
            held_.append(sequenceStart_, end - sequenceStart_);
        } else {
            held_.append(runStart_, end - runStart_);
        }
        // Past maxHeld the held bytes are handed on and sequenceCut_ is set, so finishCsi() will
        // not try to take out a sequence whose start libvterm already has.
        if (held_.size() > maxHeld) {
            // Give up on recognising it: libvterm gets it as it comes.
            sink_.passThrough(held_);
            held_.clear();
            sequenceCut_ = true;
        }
        break;
    // In the string states nothing passes on, because the content is already in string_.
    default:
        break;
    }
    sequenceStart_ = nullptr;
    runStart_ = nullptr;
}

// With drop, the sequence is cut out: the run before it passes on, bytes held from earlier reads
// are discarded, and the run resumes at end. Without drop, held bytes go first and the part of the
// sequence in this read stays in the pending run, so order is kept.
void ControlSequenceFilter::finishSequence(const char* end, bool drop) {
    if (drop) {
        const char* start = sequenceStart_ ? sequenceStart_ : runStart_;
        if (start > runStart_)
            sink_.passThrough(QByteArrayView(runStart_, start - runStart_));
        held_.clear();
        runStart_ = end;
    } else if (!held_.isEmpty()) {
        // Nothing of this read has been passed on yet: the sequence began before it.
        sink_.passThrough(held_);
        held_.clear();
    }
    sequenceStart_ = nullptr;
}

// Only a complete CSI whose whole text can still be withheld is removed or acted on. Intermediates
// or a cut start leave it to libvterm.
void ControlSequenceFilter::finishCsi(char final, const char* end) {
    if (csiIntermediate_ || sequenceCut_) {
        finishSequence(end, false);
        return;
    }
    // A device-attributes request is always taken out, but it is answered only when its parameter
    // is 0 or missing. CSI 1 c, for instance, is dropped unanswered.
    if (final == 'c' && (csiLeader_ == 0 || csiLeader_ == '>')) {
        const bool secondary = csiLeader_ == '>';
        const bool answered = parameterValue(csiParameters_) == 0;
        finishSequence(end, true);
        if (answered)
            sink_.deviceAttributes(secondary);
        return;
    }
    if (final == 'm' && csiLeader_ == 0) {
        // An SGR that touches faint passes on at once, with everything before it, so libvterm's
        // pen is set before the sink adds faint. An SGR with no faint parameter simply stays in
        // the run.
        if (const std::optional<bool> faint = faintChange(csiParameters_)) {
            finishSequence(end, false);
            if (end > runStart_)
                sink_.passThrough(QByteArrayView(runStart_, end - runStart_));
            runStart_ = end;
            sink_.faint(*faint);
            return;
        }
    }
    finishSequence(end, false);
}

// The introducer (ESC ], ESC P and the others) is cut from the output, together with any held
// part. The run resumes at the string's first byte, and the string states then step past the
// content without passing it on.
void ControlSequenceFilter::beginString(StringKind kind, const char* next) {
    const char* start = sequenceStart_ ? sequenceStart_ : runStart_;
    if (start > runStart_)
        sink_.passThrough(QByteArrayView(runStart_, start - runStart_));
    held_.clear();
    sequenceStart_ = nullptr;
    runStart_ = next;
    string_.clear();
    stringOverflow_ = false;
    stringKind_ = kind;
    state_ = kind == StringKind::Osc   ? State::Osc
             : kind == StringKind::Dcs ? State::Dcs
                                       : State::Ignored;
}

void ControlSequenceFilter::finishString() {
    state_ = State::Ground;
    if (stringOverflow_)
        return;
    if (stringKind_ == StringKind::Osc)
        sink_.operatingSystemCommand(string_);
    else if (stringKind_ == StringKind::Dcs)
        sink_.passThrough(string_.prepend("\x1bP").append("\x1b\\"));
}
