#include "ControlSequenceFilter.h"

#include <cstring>

namespace {

constexpr uchar Esc = 0x1B;
constexpr uchar Bel = 0x07;
constexpr uchar Can = 0x18;
constexpr uchar Sub = 0x1A;

// A sequence cut over reads is held back at most this long; a longer one passes on as it is.
constexpr qsizetype maxHeld = 4096;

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
    : m_sink(sink) {}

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
    if (!m_partialCharacter.isEmpty()) {
        // libvterm 0.1.4 garbles a character split over two writes: it goes over whole.
        const qsizetype missing =
            sequenceLength(uchar(m_partialCharacter[0])) - m_partialCharacter.size();
        qsizetype taken = 0;
        while (taken < missing && taken < bytes.size() && (uchar(bytes[taken]) & 0xC0) == 0x80)
            ++taken;
        m_partialCharacter.append(bytes.first(taken));
        bytes = bytes.sliced(taken);
        if (taken < missing && bytes.isEmpty())
            return;
        m_sink.passThrough(m_partialCharacter);
        m_partialCharacter.clear();
    }
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    m_runStart = p;
    m_sequenceStart = nullptr;

    while (p < end) {
        switch (m_state) {
        case State::Ground: {
            const void* escape = std::memchr(p, Esc, size_t(end - p));
            if (!escape) {
                p = end;
                break;
            }
            p = static_cast<const char*>(escape);
            m_sequenceStart = p++;
            m_escapeIntermediates.resize(0);
            m_state = State::Escape;
            break;
        }
        case State::Escape: {
            const char c = *p++;
            const auto u = uchar(c);
            const bool plain = m_escapeIntermediates.isEmpty();
            if (u == Esc) {
                finishSequence(p - 1, false);
                m_sequenceStart = p - 1;
                m_escapeIntermediates.resize(0);
            } else if (u == Can || u == Sub) {
                finishSequence(p, false);
                m_state = State::Ground;
            } else if (u < 0x20) {
                // A control inside a sequence is carried out in place by libvterm.
            } else if (u <= 0x2F) {
                m_escapeIntermediates += c;
            } else if (plain && c == '[') {
                m_csiParameters.resize(0);
                m_csiLeader = 0;
                m_csiIntermediate = false;
                m_sequenceCut = false;
                m_state = State::Csi;
            } else if (plain && c == ']') {
                beginString(StringKind::Osc, p);
            } else if (plain && c == 'P') {
                beginString(StringKind::Dcs, p);
            } else if (plain && (c == 'X' || c == '^' || c == '_')) {
                beginString(StringKind::Ignored, p);
            } else {
                if (plain && c == 'c')
                    m_eightBit = false; // a full reset goes back to 7-bit controls
                else if (m_escapeIntermediates == " " && (c == 'G' || c == 'F'))
                    m_eightBit = c == 'G';
                finishSequence(p, false);
                m_state = State::Ground;
            }
            break;
        }
        case State::Csi: {
            const char c = *p++;
            const auto u = uchar(c);
            if (u == Esc) {
                finishSequence(p - 1, false);
                m_sequenceStart = p - 1;
                m_escapeIntermediates.resize(0);
                m_state = State::Escape;
            } else if (u == Can || u == Sub) {
                finishSequence(p, false);
                m_state = State::Ground;
            } else if (u >= 0x40 && u <= 0x7E) {
                m_state = State::Ground;
                finishCsi(c, p);
            } else if (u >= 0x20 && u <= 0x2F) {
                m_csiIntermediate = true;
            } else if (u >= 0x3C && u <= 0x3F && m_csiParameters.isEmpty() && !m_csiLeader) {
                m_csiLeader = c;
            } else if (u >= 0x30 && u <= 0x3F && m_csiParameters.size() < 256) {
                m_csiParameters += c;
            }
            break;
        }
        case State::Osc:
        case State::Dcs:
        case State::Ignored: {
            // Find the end of the string's plain content in one step.
            const char* q = p;
            while (q < end && uchar(*q) >= 0x20)
                ++q;
            if (m_stringKind != StringKind::Ignored && !m_stringOverflow) {
                if (m_string.size() + (q - p) > maxStringLength)
                    m_stringOverflow = true;
                else
                    m_string.append(p, q - p);
            }
            p = q;
            if (p == end)
                break;
            const auto u = uchar(*p++);
            if (u == Bel && m_stringKind == StringKind::Osc) {
                finishString();
                m_runStart = p;
            } else if (u == Esc) {
                m_state = State::StringEscape;
            } else if (u == Can || u == Sub) {
                m_state = State::Ground;
                m_runStart = p;
            }
            break;
        }
        case State::StringEscape:
            if (*p == '\\') {
                ++p;
                finishString();
                m_runStart = p;
            } else {
                // Any other escape cuts the string off and starts a sequence of its own.
                m_state = State::Escape;
                m_escapeIntermediates.resize(0);
                m_held = QByteArray(1, char(Esc));
                m_sequenceStart = nullptr;
                m_runStart = p;
            }
            break;
        }
    }

    switch (m_state) {
    case State::Ground: {
        const QByteArrayView run(m_runStart, end - m_runStart);
        const qsizetype tail = incompleteTail(run);
        if (run.size() > tail)
            m_sink.passThrough(run.first(run.size() - tail));
        m_partialCharacter = run.last(tail).toByteArray();
        break;
    }
    case State::Escape:
    case State::Csi:
        if (m_sequenceStart) {
            if (m_sequenceStart > m_runStart)
                m_sink.passThrough(QByteArrayView(m_runStart, m_sequenceStart - m_runStart));
            m_held.append(m_sequenceStart, end - m_sequenceStart);
        } else {
            m_held.append(m_runStart, end - m_runStart);
        }
        if (m_held.size() > maxHeld) {
            // Give up on recognising it: libvterm gets it as it comes.
            m_sink.passThrough(m_held);
            m_held.clear();
            m_sequenceCut = true;
        }
        break;
    default:
        break;
    }
    m_sequenceStart = nullptr;
    m_runStart = nullptr;
}

void ControlSequenceFilter::finishSequence(const char* end, bool drop) {
    if (drop) {
        const char* start = m_sequenceStart ? m_sequenceStart : m_runStart;
        if (start > m_runStart)
            m_sink.passThrough(QByteArrayView(m_runStart, start - m_runStart));
        m_held.clear();
        m_runStart = end;
    } else if (!m_held.isEmpty()) {
        // Nothing of this read has been passed on yet: the sequence began before it.
        m_sink.passThrough(m_held);
        m_held.clear();
    }
    m_sequenceStart = nullptr;
}

void ControlSequenceFilter::finishCsi(char final, const char* end) {
    if (m_csiIntermediate || m_sequenceCut) {
        finishSequence(end, false);
        return;
    }
    if (final == 'c' && (m_csiLeader == 0 || m_csiLeader == '>')) {
        const bool secondary = m_csiLeader == '>';
        const bool answered = parameterValue(m_csiParameters) == 0;
        finishSequence(end, true);
        if (answered)
            m_sink.deviceAttributes(secondary);
        return;
    }
    if (final == 'm' && m_csiLeader == 0) {
        if (const std::optional<bool> faint = faintChange(m_csiParameters)) {
            finishSequence(end, false);
            if (end > m_runStart)
                m_sink.passThrough(QByteArrayView(m_runStart, end - m_runStart));
            m_runStart = end;
            m_sink.faint(*faint);
            return;
        }
    }
    finishSequence(end, false);
}

void ControlSequenceFilter::beginString(StringKind kind, const char* next) {
    const char* start = m_sequenceStart ? m_sequenceStart : m_runStart;
    if (start > m_runStart)
        m_sink.passThrough(QByteArrayView(m_runStart, start - m_runStart));
    m_held.clear();
    m_sequenceStart = nullptr;
    m_runStart = next;
    m_string.clear();
    m_stringOverflow = false;
    m_stringKind = kind;
    m_state = kind == StringKind::Osc   ? State::Osc
              : kind == StringKind::Dcs ? State::Dcs
                                        : State::Ignored;
}

void ControlSequenceFilter::finishString() {
    m_state = State::Ground;
    if (m_stringOverflow)
        return;
    if (m_stringKind == StringKind::Osc)
        m_sink.operatingSystemCommand(m_string);
    else if (m_stringKind == StringKind::Dcs)
        m_sink.passThrough(m_string.prepend("\x1bP").append("\x1b\\"));
}
