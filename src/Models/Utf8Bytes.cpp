/*
 * Converts bytes to text without losing any. Each byte of 0x80 or above that is not part of
 * well-formed UTF-8 becomes a lone low surrogate U+DC80..U+DCFF. encodeKeepingBytes turns those
 * back into the same bytes, and withKeptBytesReplaced shows them as U+FFFD.
 */
#include "Utf8Bytes.h"

#include <algorithm>

namespace {

constexpr char16_t keptByteBase = 0xdc00;

// A low surrogate of that range after a high one is half of a real character.
bool isKeptByte(QStringView text, qsizetype i) {
    const char16_t c = text[i].unicode();
    return c >= keptByteBase + 0x80 && c <= keptByteBase + 0xff &&
           !(i > 0 && text[i - 1].isHighSurrogate());
}

} // namespace

int utf8SequenceLength(const unsigned char* p, const unsigned char* end) {
    const unsigned char lead = p[0];
    int length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xbf;
    // Leads C0, C1 and F5 and above are refused. E0 needs a second byte of at least A0, and F0
    // needs at least 90. ED allows at most 9F, so ED A0 80 gives 0. F4 allows at most 8F.
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        if (lead == 0xe0)
            low = 0xa0;
        else if (lead == 0xed)
            high = 0x9f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        if (lead == 0xf0)
            low = 0x90;
        else if (lead == 0xf4)
            high = 0x8f;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the input counts as invalid.
    if (end - p < length || p[1] < low || p[1] > high)
        return 0;
    for (int i = 2; i < length; ++i) {
        if (p[i] < 0x80 || p[i] > 0xbf)
            return 0;
    }
    return length;
}

QString decodeKeepingBytes(QByteArrayView bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = p + bytes.size();
    // Nearly every line is plain ASCII: one conversion, no copy.
    if (std::all_of(p, end, [](unsigned char c) { return c < 0x80; }))
        return QString::fromLatin1(bytes);
    QString text;
    text.reserve(bytes.size());
    while (p < end) {
        const auto* run = p;
        while (p < end && (*p < 0x80 || utf8SequenceLength(p, end) > 0))
            p += *p < 0x80 ? 1 : utf8SequenceLength(p, end);
        text += QString::fromUtf8(reinterpret_cast<const char*>(run), p - run);
        if (p < end)
            text += QChar(char16_t(keptByteBase + *p++));
    }
    return text;
}

QByteArray encodeKeepingBytes(QStringView text) {
    QByteArray bytes;
    bytes.reserve(text.size());
    qsizetype run = 0;
    // The extra pass with i equal to the size flushes the final run.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !isKeptByte(text, i))
            continue;
        bytes += text.sliced(run, i - run).toUtf8();
        if (i < text.size())
            bytes += char(text[i].unicode() - keptByteBase);
        run = i + 1;
    }
    return bytes;
}

QString withKeptBytesReplaced(QString text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isKeptByte(text, i))
            text[i] = QChar::ReplacementCharacter;
    }
    return text;
}
