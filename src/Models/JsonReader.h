// A strict reader of JSON text (RFC 8259, UTF-8) for a caller that knows the shape it
// expects and walks it value by value. Whatever is not JSON fails the reading: raw control
// characters in strings, unknown escapes, numbers such as ".5", "1." or "01", bytes that are
// not UTF-8. Numbers are handed over as their text, so no number is ever out of range here;
// the caller decides what a value means.
#pragma once

#include <QByteArrayView>
#include <QString>
#include <optional>

class JsonReader {
public:
    enum class Kind { End, String, Number, Object, Array, Literal, Invalid };

    // A byte order mark at the very start of the text is skipped; nowhere else.
    explicit JsonReader(QByteArrayView text);

    // Set by the first error; every later call then fails too.
    bool failed() const { return failed_; }

    // The kind of the next value, after any whitespace.
    Kind next();

    // Takes "[" or "{"; false (and failed) when the next value is not of that kind.
    bool enterArray();
    bool enterObject();
    // Before each element of the open array: false at its closing "]", which it takes.
    // `first` is true before the first element.
    bool nextElement(bool first);
    // Before each member of the open object: false at its closing "}". Otherwise takes the
    // member's key and the ":" after it; the key is then in memberKey().
    bool nextMember(bool first);
    // The last key as UTF-8, escapes resolved.
    QByteArrayView memberKey() const { return key_; }

    // The next value, which must be of that kind.
    std::optional<QString> readString();
    std::optional<QByteArrayView> readNumber();
    // Passes over the next value of any kind, checking it all the same.
    bool skipValue();

    // True when nothing but whitespace follows.
    bool atEnd();

    // The value of a JSON number's text when it is a whole number (1e3 and 2222.0 are) that
    // fits a signed 64-bit integer exactly.
    static std::optional<qint64> exactInteger(QByteArrayView number);

private:
    struct StringSpan {
        QByteArrayView body; // between the quotes, as written
        bool plain = true;   // ASCII without escapes: the body is the text
    };

    void skipSpace();
    bool fail();
    bool take(char c);
    std::optional<StringSpan> scanString();
    bool scanNumber();
    bool scanLiteral();
    bool scanKey();

    QByteArrayView text_;
    qsizetype pos_ = 0;
    bool failed_ = false;
    QByteArrayView key_;
    QByteArray decodedKey_; // holds a key that had escapes
};
