#include "UuidText.h"

namespace {

bool isHyphenPosition(qsizetype i) {
    return i == 8 || i == 13 || i == 18 || i == 23;
}

bool isHexDigit(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

} // namespace

// Formatted by hand: the host list makes one for every saved host at each rebuild.
QString uuidText(const QUuid& id) {
    static constexpr char16_t digits[] = u"0123456789ABCDEF";
    const QByteArray bytes = id.toRfc4122();
    QString text(36, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    qsizetype position = 0;
    for (const char byte : bytes) {
        if (isHyphenPosition(position))
            out[position++] = u'-';
        const auto value = static_cast<unsigned char>(byte);
        out[position++] = digits[value >> 4];
        out[position++] = digits[value & 0x0f];
    }
    return text;
}

std::optional<QUuid> parseUuidText(QStringView text) {
    if (text.size() != 36)
        return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (isHyphenPosition(i) ? c != u'-' : !isHexDigit(c))
            return std::nullopt;
    }
    return QUuid::fromString(text);
}
