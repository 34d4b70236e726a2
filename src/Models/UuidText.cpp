#include "UuidText.h"

#include "HexDigit.h"

namespace {

bool isHyphenPosition(qsizetype i) {
    return i == 8 || i == 13 || i == 18 || i == 23;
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
    // Read by hand: the hosts file holds one for every saved host.
    if (text.size() != 36)
        return std::nullopt;
    char bytes[16];
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); i += 2) {
        if (isHyphenPosition(i)) {
            if (text[i] != u'-')
                return std::nullopt;
            ++i;
        }
        const int high = hexDigitValue(text[i].unicode());
        const int low = hexDigitValue(text[i + 1].unicode());
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes[count++] = char(high << 4 | low);
    }
    return QUuid::fromRfc4122(QByteArrayView(bytes, sizeof bytes));
}
