#include "TerminalXColor.h"

#include "Terminal/TerminalColor.h"

#include <QStringBuilder>

namespace {

std::optional<quint32> hexValue(QByteArrayView digits) {
    if (digits.isEmpty() || digits.size() > 4)
        return std::nullopt;
    quint32 value = 0;
    for (const char c : digits) {
        const int digit = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
        if (digit < 0)
            return std::nullopt;
        value = value << 4 | quint32(digit);
    }
    return value;
}

// "rgb:" channels are scaled from their own width: "f" is full intensity.
std::optional<quint16> scaledChannel(QByteArrayView digits) {
    const std::optional<quint32> value = hexValue(digits);
    if (!value)
        return std::nullopt;
    const quint32 maximum = (1u << (4 * digits.size())) - 1;
    return quint16(*value * 65535 / maximum);
}

// "#" channels are the high bits of 16: "#f00" is 0xf000 red, as X11 reads it.
std::optional<quint16> leftAlignedChannel(QByteArrayView digits) {
    const std::optional<quint32> value = hexValue(digits);
    if (!value)
        return std::nullopt;
    return quint16(*value << (16 - 4 * digits.size()));
}

} // namespace

std::optional<quint32> parseXColor(QByteArrayView color) {
    std::optional<quint16> channels[3];
    if (color.startsWith("rgb:")) {
        const QByteArrayView body = color.sliced(4);
        const qsizetype first = body.indexOf('/');
        const qsizetype second = first < 0 ? -1 : body.sliced(first + 1).indexOf('/');
        if (second < 0)
            return std::nullopt;
        channels[0] = scaledChannel(body.first(first));
        channels[1] = scaledChannel(body.sliced(first + 1, second));
        channels[2] = scaledChannel(body.sliced(first + 2 + second));
    } else if (color.startsWith('#')) {
        const QByteArrayView body = color.sliced(1);
        if (body.isEmpty() || body.size() % 3 != 0 || body.size() > 12)
            return std::nullopt;
        const qsizetype width = body.size() / 3;
        for (int i = 0; i < 3; ++i)
            channels[i] = leftAlignedChannel(body.sliced(i * width, width));
    }
    if (!channels[0] || !channels[1] || !channels[2])
        return std::nullopt;
    return TerminalColor{*channels[0], *channels[1], *channels[2]}.toRgb();
}

QByteArray formatXColor(quint32 rgb) {
    const auto channel = [](quint32 eight) {
        return QByteArray::number(eight * 257, 16).rightJustified(4, '0');
    };
    return QByteArray("rgb:") + channel(rgb >> 16 & 0xFF) + '/' + channel(rgb >> 8 & 0xFF) + '/' +
           channel(rgb & 0xFF);
}
