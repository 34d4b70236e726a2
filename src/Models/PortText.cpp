/*
 * Reads a signed decimal with its own overflow check rather than a library conversion.
 */
#include "PortText.h"

#include <limits>

std::optional<qint64> parsePortText(const QString& text) {
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    // Rejects an empty text and a lone sign.
    if (i == text.size())
        return std::nullopt;
    // Accumulated as a negative number so that the smallest qint64 still fits.
    qint64 value = 0;
    constexpr qint64 lowest = std::numeric_limits<qint64>::min();
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = c - u'0';
        // For digit 8, (lowest + 8) / 10 is -922337203685477580, the smallest value whose value *
        // 10 - 8 still fits.
        if (value < (lowest + digit) / 10)
            return std::nullopt;
        value = value * 10 - digit;
    }
    if (!negative) {
        // "9223372036854775808" reaches lowest, which has no positive counterpart.
        if (value == lowest)
            return std::nullopt;
        value = -value;
    }
    return value;
}
