/*
 * A strict JSON reader that walks UTF-8 text with one cursor, `pos_`, over `text_`, checking each
 * value as it passes. The first error sets `failed_`, and every later step then reports failure,
 * so a caller can test once after a loop. A caller enters a container, calls `nextElement()` or
 * `nextMember()` before each item, and then reads the value with `readString()` or `readNumber()`,
 * or passes over it with `skipValue()`. Strings are checked by `scanString()`, which also reports
 * whether the body is plain ASCII; `decode()` then turns the checked body into UTF-16. Numbers
 * stay as text until `exactInteger()` converts one.
 */
#include "JsonReader.h"

#include "HexDigit.h"
#include "Utf8Bytes.h"

#include <QVarLengthArray>
#include <charconv>

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Only reached for escapes that `scanString()` accepted, so any letter outside the switch is one
// of the three self-standing characters.
char16_t escaped(char c) {
    switch (c) {
    case 'b':
        return u'\b';
    case 'f':
        return u'\f';
    case 'n':
        return u'\n';
    case 'r':
        return u'\r';
    case 't':
        return u'\t';
    default: // '"', '\\' and '/' stand for themselves
        return char16_t(c);
    }
}

// The text of a string body that scanString() has already checked.
QString decode(QByteArrayView body, bool plain) {
    // A plain body is ASCII without escapes, so a Latin-1 conversion gives exactly its text.
    if (plain)
        return QString::fromLatin1(body);
    // Every byte, escape and sequence gives at most one UTF-16 unit per byte it takes.
    QString text(body.size(), Qt::Uninitialized);
    // Units are written straight into the string's buffer, then cut to the number written.
    char16_t* const begin = reinterpret_cast<char16_t*>(text.data());
    char16_t* out = begin;
    const auto* p = reinterpret_cast<const unsigned char*>(body.data());
    const auto* const end = p + body.size();
    while (p < end) {
        const unsigned char c = *p;
        if (c == '\\') {
            if (p[1] == 'u') {
                *out++ =
                    char16_t(hexDigitValue(uchar(p[2])) << 12 | hexDigitValue(uchar(p[3])) << 8 |
                             hexDigitValue(uchar(p[4])) << 4 | hexDigitValue(uchar(p[5])));
                p += 6;
            } else {
                *out++ = escaped(char(p[1]));
                p += 2;
            }
        } else if (c < 0x80) {
            *out++ = c;
            ++p;
        } else if (c < 0xe0) {
            *out++ = char16_t((c & 0x1f) << 6 | (p[1] & 0x3f));
            p += 2;
        } else if (c < 0xf0) {
            *out++ = char16_t((c & 0x0f) << 12 | (p[1] & 0x3f) << 6 | (p[2] & 0x3f));
            p += 3;
        } else {
            // Four-byte sequences lie above U+FFFF and become a surrogate pair. Adding 0xd7c0
            // folds in the subtraction of 0x10000. For U+1F600, 0x1f600 >> 10 = 0x7d, giving
            // 0xd83d, and the low 10 bits 0x200 give 0xde00.
            const char32_t scalar =
                (c & 0x07) << 18 | (p[1] & 0x3f) << 12 | (p[2] & 0x3f) << 6 | (p[3] & 0x3f);
            *out++ = char16_t(0xd7c0 + (scalar >> 10));
            *out++ = char16_t(0xdc00 | (scalar & 0x3ff));
            p += 4;
        }
    }
    // Four bytes give two units, and every other form gives fewer units than it has bytes, so the
    // result never outgrows the buffer.
    text.truncate(out - begin);
    return text;
}

} // namespace

JsonReader::JsonReader(QByteArrayView text)
    : text_(text) {
    if (text_.startsWith("\xef\xbb\xbf"))
        pos_ = 3;
}

// Returns false so that callers can write `return fail();` or `take(c) || fail()`.
bool JsonReader::fail() {
    failed_ = true;
    return false;
}

void JsonReader::skipSpace() {
    qsizetype at = pos_;
    while (at < text_.size() && isSpace(text_[at]))
        ++at;
    pos_ = at;
}

// A mismatch does not set `failed_`; the caller decides whether it is an error.
bool JsonReader::take(char c) {
    skipSpace();
    if (failed_ || pos_ >= text_.size() || text_[pos_] != c)
        return false;
    ++pos_;
    return true;
}

// Only peeks at the first byte and consumes nothing. A literal is judged by its first letter
// alone, and `scanLiteral()` checks the rest.
JsonReader::Kind JsonReader::next() {
    skipSpace();
    if (failed_)
        return Kind::Invalid;
    if (pos_ >= text_.size())
        return Kind::End;
    const char c = text_[pos_];
    if (c == '"')
        return Kind::String;
    if (c == '-' || isDigit(c))
        return Kind::Number;
    if (c == '{')
        return Kind::Object;
    if (c == '[')
        return Kind::Array;
    if (c == 't' || c == 'f' || c == 'n')
        return Kind::Literal;
    return Kind::Invalid;
}

bool JsonReader::enterArray() {
    return take('[') || fail();
}

bool JsonReader::enterObject() {
    return take('{') || fail();
}

// After the first element a comma is required, so "[1 2]" fails at `take(',')`.
bool JsonReader::nextElement(bool first) {
    if (failed_ || take(']'))
        return false;
    return first || take(',') || fail();
}

bool JsonReader::nextMember(bool first) {
    if (failed_ || take('}'))
        return false;
    // A trailing comma, as in `{"a":1,}`, passes here and then fails in `scanKey()`, which finds
    // "}" where a string must be.
    if (!first && !take(','))
        return fail();
    return scanKey();
}

// A plain key is a view into the text. A key with escapes is decoded into `decodedKey_`, so its
// view holds only until the next escaped key replaces that buffer.
bool JsonReader::scanKey() {
    if (next() != Kind::String)
        return fail();
    const std::optional<StringSpan> span = scanString();
    if (!span || !take(':'))
        return fail();
    if (span->plain) {
        key_ = span->body;
    } else {
        decodedKey_ = decode(span->body, false).toUtf8();
        key_ = decodedKey_;
    }
    return true;
}

std::optional<JsonReader::StringSpan> JsonReader::scanString() {
    // At the opening quote. The position is kept in a local: the bytes could alias the
    // member, which would then be stored back at every byte.
    const qsizetype start = pos_ + 1;
    const auto* const bytes = reinterpret_cast<const unsigned char*>(text_.data());
    const qsizetype size = text_.size();
    qsizetype at = start;
    bool plain = true;
    // On success `pos_` ends just after the closing quote. On any break it stays at the offending
    // byte and the reader fails.
    while (at < size) {
        const unsigned char c = bytes[at];
        if (c >= 0x20 && c < 0x80 && c != '"' && c != '\\') {
            ++at;
        } else if (c == '"') {
            pos_ = at + 1;
            return StringSpan{text_.sliced(start, at - start), plain};
        } else if (c < 0x20) {
            break;
        } else if (c == '\\') {
            plain = false;
            if (at + 1 >= size)
                break;
            const char kind = char(bytes[at + 1]);
            if (kind == 'u') {
                if (at + 6 > size)
                    break;
                bool hex = true;
                for (int i = 2; i < 6; ++i)
                    hex = hex && hexDigitValue(uchar(bytes[at + i])) >= 0;
                if (!hex)
                    break;
                at += 6;
            } else if (QByteArrayView("\"\\/bfnrt").contains(kind)) {
                at += 2;
            } else {
                break;
            }
        } else {
            // A non-ASCII byte must open a valid UTF-8 sequence (length 0 means it does not). Such
            // a string is never plain, because it must be converted.
            const int length = utf8SequenceLength(bytes + at, bytes + size);
            if (length == 0)
                break;
            plain = false;
            at += length;
        }
    }
    pos_ = at;
    fail();
    return std::nullopt;
}

// Checks the number grammar without converting. "01" takes only "0" and leaves "1" unread, so the
// caller's next `take()` fails. ".5" fails at the first digit test.
bool JsonReader::scanNumber() {
    const auto digitsFrom = [this](qsizetype from) {
        qsizetype at = from;
        while (at < text_.size() && isDigit(text_[at]))
            ++at;
        return at;
    };
    qsizetype at = pos_;
    if (at < text_.size() && text_[at] == '-')
        ++at;
    if (at >= text_.size() || !isDigit(text_[at]))
        return fail();
    // No leading zeros: "0" stands alone before the fraction or exponent.
    at = text_[at] == '0' ? at + 1 : digitsFrom(at);
    if (at < text_.size() && text_[at] == '.') {
        const qsizetype fraction = at + 1;
        at = digitsFrom(fraction);
        if (at == fraction)
            return fail();
    }
    if (at < text_.size() && (text_[at] == 'e' || text_[at] == 'E')) {
        ++at;
        if (at < text_.size() && (text_[at] == '+' || text_[at] == '-'))
            ++at;
        const qsizetype exponent = at;
        at = digitsFrom(exponent);
        if (at == exponent)
            return fail();
    }
    pos_ = at;
    return true;
}

// Prefix match: "nullx" takes "null", and the "x" then fails at the next step.
bool JsonReader::scanLiteral() {
    for (const char* literal : {"true", "false", "null"}) {
        if (text_.sliced(pos_).startsWith(literal)) {
            pos_ += qsizetype(qstrlen(literal));
            return true;
        }
    }
    return fail();
}

std::optional<QString> JsonReader::readString() {
    if (next() != Kind::String) {
        fail();
        return std::nullopt;
    }
    const std::optional<StringSpan> span = scanString();
    if (!span)
        return std::nullopt;
    return decode(span->body, span->plain);
}

std::optional<QByteArrayView> JsonReader::readNumber() {
    if (next() != Kind::Number) {
        fail();
        return std::nullopt;
    }
    const qsizetype start = pos_;
    if (!scanNumber())
        return std::nullopt;
    return text_.sliced(start, pos_ - start);
}

// Advances `pos_` past one whole value, leaving `open` empty again on success.
bool JsonReader::skipValue() {
    // The open containers, innermost last; kept here rather than on the call stack so that
    // deep nesting cannot exhaust it.
    QVarLengthArray<char, 32> open;
    for (;;) {
        switch (next()) {
        case Kind::String:
            if (!scanString())
                return false;
            break;
        case Kind::Number:
            if (!scanNumber())
                return false;
            break;
        case Kind::Literal:
            if (!scanLiteral())
                return false;
            break;
        case Kind::Array:
            // Steps over the bracket itself, which `next()` only peeked at. An empty container is
            // a complete value at once.
            ++pos_;
            if (take(']'))
                break;
            open.append(']');
            continue;
        case Kind::Object:
            ++pos_;
            if (take('}'))
                break;
            // An object's first key must follow, so it is read here before the member value.
            if (!scanKey())
                return false;
            open.append('}');
            continue;
        case Kind::End:
        case Kind::Invalid:
            return fail();
        }
        // A value is complete: close what it completes, then expect the next one.
        while (!open.isEmpty()) {
            // A finished value either closes the innermost container, and perhaps more around it,
            // or is followed by a comma. In "[[1],2]", the "1" closes the inner array, the comma
            // then breaks out to read "2", and the outer "]" ends the loop.
            if (take(open.back())) {
                open.removeLast();
            } else if (take(',')) {
                if (open.back() == '}' && !scanKey())
                    return false;
                break;
            } else {
                return fail();
            }
        }
        if (open.isEmpty())
            return true;
    }
}

bool JsonReader::atEnd() {
    return next() == Kind::End;
}

// Expects text that `scanNumber()` accepted, so only digits, one point, and one exponent with an
// optional sign can occur.
std::optional<qint64> JsonReader::exactInteger(QByteArrayView number) {
    const bool negative = number.startsWith('-');
    if (negative)
        number = number.sliced(1);
    // At most one of "e" and "E" is present, so the larger index is the one found, or -1.
    const qsizetype exponentAt = std::max(number.indexOf('e'), number.indexOf('E'));
    const QByteArrayView mantissa = exponentAt < 0 ? number : number.first(exponentAt);
    qint64 exponent = 0;
    if (exponentAt >= 0) {
        QByteArrayView digits = number.sliced(exponentAt + 1);
        const bool exponentNegative = digits.startsWith('-');
        if (digits.startsWith('-') || digits.startsWith('+'))
            digits = digits.sliced(1);
        // Capped far beyond any text that could still be a 64-bit integer.
        for (const char digit : digits)
            exponent = std::min<qint64>(exponent * 10 + (digit - '0'), qint64(1) << 40);
        if (exponentNegative)
            exponent = -exponent;
    }

    // The mantissa's digits with the point removed, their value scaled by 10^exponent.
    const qsizetype point = mantissa.indexOf('.');
    const QByteArrayView whole = point < 0 ? mantissa : mantissa.first(point);
    const QByteArrayView fraction = point < 0 ? QByteArrayView() : mantissa.sliced(point + 1);
    const auto digitAt = [&](qsizetype i) {
        return i < whole.size() ? whole[i] : fraction[i - whole.size()];
    };
    const qsizetype count = whole.size() + fraction.size();
    qsizetype first = 0;
    while (first < count && digitAt(first) == '0')
        ++first;
    // All zeros, including "-0" and "0e999", give 0.
    if (first == count)
        return 0;
    qsizetype last = count - 1;
    while (digitAt(last) == '0')
        --last;
    // The value is the digits first..last followed by `zeros` zeros.
    const qint64 zeros = exponent - fraction.size() + (count - 1 - last);
    // Example "1.50e2": the digits "150" give first = 0 and last = 1, so zeros = 2 - 2 + 1 = 1 and
    // length = 3, which gives "150". "2.5" gives zeros = -1 and is rejected as not whole.
    const qint64 length = last - first + 1 + zeros;
    if (zeros < 0 || length > 19)
        return std::nullopt;

    // A sign, at most 19 digits, and one byte to spare.
    char canonical[21];
    char* out = canonical;
    if (negative)
        *out++ = '-';
    for (qsizetype i = first; i <= last; ++i)
        *out++ = digitAt(i);
    for (qint64 i = 0; i < zeros; ++i)
        *out++ = '0';
    qint64 value = 0;
    // A 19-digit value beyond the 64-bit range, such as 9223372036854775808, fails here.
    const auto [end, error] = std::from_chars(canonical, out, value);
    if (error != std::errc() || end != out)
        return std::nullopt;
    return value;
}
