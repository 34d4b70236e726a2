/*
 * Reads X11 colour specifications into opaque 0xAARRGGBB values and writes a colour back in
 * xterm's "rgb:" form. parseXColor tries the two hex forms first, then the device-independent
 * prefixes through managedColor, and last a case-insensitive lookup in the sorted name table. Hex
 * channels become 16-bit values handed to TerminalColor. The device-independent forms become
 * linear intensities, through CIE XYZ and the screen's matrix for all but "rgbi:". Those
 * intensities are turned into 8 bits by searching the per-channel step tables of xcmsScreen. Any
 * failure gives an empty optional, never a partial colour.
 */
#include "TerminalXColor.h"

#include "Terminal/TerminalColor.h"
#include "Terminal/TerminalXColorData.h"

#include <QList>
#include <QStringBuilder>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace {

// Takes 1 to 4 hex digits of either case, so a value never exceeds 0xFFFF. An empty run, a longer
// one or any non-hex character gives nothing.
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
    // maximum is the largest value of that many digits: "8" gives 8*65535/15 = 34952, and "ff"
    // gives 65535. Even 0xFFFF*65535 fits in quint32.
    const quint32 maximum = (1u << (4 * digits.size())) - 1;
    return quint16(*value * 65535 / maximum);
}

// "#" channels are the high bits of 16: "#f00" is 0xf000 red, as X11 reads it.
std::optional<quint16> leftAlignedChannel(QByteArrayView digits) {
    const std::optional<quint32> value = hexValue(digits);
    if (!value)
        return std::nullopt;
    // The digits go into the top bits: "f" becomes 0xf000 and "abc" becomes 0xabc0, while four
    // digits stay as they are.
    return quint16(*value << (16 - 4 * digits.size()));
}

std::optional<quint32> namedColor(QByteArrayView name) {
    // Longer names are refused so that the lowered copy and its terminator fit the 33-byte buffer.
    // The zero fill supplies the terminator.
    if (name.isEmpty() || name.size() > 32)
        return std::nullopt;
    char lower[33] = {};
    std::transform(name.begin(), name.end(), lower,
                   [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
    const XColorName* end = xColorNames + xColorNameCount;
    // Binary search over the table. Only ASCII capitals are lowered, and the exact strcmp below
    // rejects a near miss.
    const XColorName* found =
        std::lower_bound(xColorNames, end, lower, [](const XColorName& entry, const char* key) {
            return std::strcmp(entry.name, key) < 0;
        });
    if (found == end || std::strcmp(found->name, lower) != 0)
        return std::nullopt;
    // Table entries carry no alpha, so the colour is made opaque.
    return 0xFF000000u | found->rgb;
}

struct Triple {
    double a = 0;
    double b = 0;
    double c = 0;
};

// "prefix:a/b/c" with three decimal numbers, the prefix in any case.
std::optional<Triple> numbersAfter(QByteArrayView color, QByteArrayView prefix) {
    // Something must follow the prefix. The prefix is compared ignoring case, so "cielab:" matches
    // "CIELab:".
    if (color.size() <= prefix.size() ||
        QByteArrayView(color.first(prefix.size())).compare(prefix, Qt::CaseInsensitive) != 0)
        return std::nullopt;
    const QList<QByteArray> parts = color.sliced(prefix.size()).toByteArray().split('/');
    if (parts.size() != 3)
        return std::nullopt;
    double values[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        values[i] = parts[i].toDouble(&ok);
        if (!ok || !std::isfinite(values[i]))
            return std::nullopt;
    }
    return Triple{values[0], values[1], values[2]};
}

// Linear intensities from 0 to 1 as the screen shows them, 8 bits a channel.
quint32 fromLinear(const Triple& linear) {
    const double channels[3] = {linear.a, linear.b, linear.c};
    quint32 rgb = 0xFF000000u;
    for (int i = 0; i < 3; ++i) {
        const double* steps = xcmsScreen.steps[i];
        const double value = std::clamp(channels[i], 0.0, 1.0);
        // The number of steps at or below the value is the 8-bit level. A value under the first
        // step gives 0, and one at or above the last step gives 255, so out-of-range colours are
        // clipped.
        const auto shown = quint32(std::upper_bound(steps, steps + 255, value) - steps);
        // Channels 0, 1 and 2 land in bits 16, 8 and 0: red, green, blue.
        rgb |= shown << (16 - 8 * i);
    }
    return rgb;
}

quint32 fromXyz(const Triple& xyz) {
    const auto& m = xcmsScreen.xyzToLinear;
    return fromLinear({m[0][0] * xyz.a + m[0][1] * xyz.b + m[0][2] * xyz.c,
                       m[1][0] * xyz.a + m[1][1] * xyz.b + m[1][2] * xyz.c,
                       m[2][0] * xyz.a + m[2][1] * xyz.b + m[2][2] * xyz.c});
}

// CIE 1976 u', v' and Y.
Triple xyzFromUvY(double u, double v, double y) {
    if (v <= 0)
        return {};
    // Inverts u' = 4X/(X+15Y+3Z) and v' = 9Y/(X+15Y+3Z) for a given Y. A v' at or below zero
    // instead gives XYZ all zero.
    return {9 * u * y / (4 * v), y, (12 - 3 * u - 20 * v) * y / (4 * v)};
}

Triple whiteUv() {
    const double* w = xcmsScreen.white;
    // The white point's u' and v' from its XYZ by the same denominator. The third member is left
    // at zero and unused.
    const double divisor = w[0] + 15 * w[1] + 3 * w[2];
    return {4 * w[0] / divisor, 9 * w[1] / divisor, 0};
}

// The inverse of CIE's cube root with its straight piece near black: X/Xn, Y/Yn or Z/Zn from
// what L*a*b* and L*u*v* make of it.
double fromCubeRoot(double f) {
    const double cube = f * f * f;
    // Below CIE's threshold, the linear piece f = 7.787t + 16/116 is inverted instead of the cube.
    return cube > 0.008856 ? cube : (f - 16.0 / 116) / 7.787;
}

// The device-independent forms of X11's colour management, on a screen that describes
// nothing of itself.
std::optional<quint32> managedColor(QByteArrayView color) {
    const double* white = xcmsScreen.white;
    if (const std::optional<Triple> rgbi = numbersAfter(color, "rgbi:")) {
        // "rgbi:" values are already linear intensities and must lie within [0, 1]. They skip the
        // XYZ step.
        if (std::min({rgbi->a, rgbi->b, rgbi->c}) < 0 || std::max({rgbi->a, rgbi->b, rgbi->c}) > 1)
            return std::nullopt;
        return fromLinear(*rgbi);
    }
    // A luminance beyond white's, or a lightness beyond 100, is no colour.
    const auto luminance = [](double y) { return y >= 0 && y <= 1; };
    const auto lightness = [](double l) { return l >= 0 && l <= 100; };
    if (const std::optional<Triple> xyz = numbersAfter(color, "CIEXYZ:"))
        return luminance(xyz->b) ? std::optional(fromXyz(*xyz)) : std::nullopt;
    if (const std::optional<Triple> uvY = numbersAfter(color, "CIEuvY:")) {
        if (!luminance(uvY->c))
            return std::nullopt;
        return fromXyz(xyzFromUvY(uvY->a, uvY->b, uvY->c));
    }
    if (const std::optional<Triple> xyY = numbersAfter(color, "CIExyY:")) {
        if (!luminance(xyY->c))
            return std::nullopt;
        // A y at or below zero would divide by it, so it gives XYZ all zero instead.
        if (xyY->b <= 0)
            return fromXyz({});
        // X = xY/y and Z = (1 − x − y)Y/y.
        return fromXyz({xyY->a * xyY->c / xyY->b, xyY->c, (1 - xyY->a - xyY->b) * xyY->c / xyY->b});
    }
    if (const std::optional<Triple> lab = numbersAfter(color, "CIELab:")) {
        if (!lightness(lab->a))
            return std::nullopt;
        // fy comes from L*, and a* and b* shift it to fx and fz, each scaled by the white point
        // after the cube root is undone. For L* 100 with a* and b* at 0, fy is 1 and the result is
        // the white point itself.
        const double fy = (lab->a + 16) / 116;
        const double fx = fy + lab->b / 500;
        const double fz = fy - lab->c / 200;
        return fromXyz({white[0] * fromCubeRoot(fx), white[1] * fromCubeRoot(fy),
                        white[2] * fromCubeRoot(fz)});
    }
    if (const std::optional<Triple> luv = numbersAfter(color, "CIELuv:")) {
        if (!lightness(luv->a))
            return std::nullopt;
        const double y = white[1] * fromCubeRoot((luv->a + 16) / 116);
        // L* of zero would divide the chroma terms by zero, so it gives XYZ all zero.
        if (luv->a <= 0)
            return fromXyz({});
        const Triple w = whiteUv();
        return fromXyz(xyzFromUvY(luv->b / (13 * luv->a) + w.a, luv->c / (13 * luv->a) + w.b, y));
    }
    if (const std::optional<Triple> hvc = numbersAfter(color, "TekHVC:")) {
        // Tektronix's hue, value and chroma: hue 0 is the direction of its "best red" (u' 0.7127,
        // v' 0.4931) from white, value is CIE lightness, chroma the distance from white.
        if (!lightness(hvc->b) || hvc->c < 0)
            return std::nullopt;
        if (hvc->b <= 0)
            return fromXyz({});
        const Triple w = whiteUv();
        const double hue = hvc->a * std::numbers::pi / 180 + std::atan2(0.4931 - w.b, 0.7127 - w.a);
        // Chroma divided by 7.50725 times the value is the u'v' distance from white. A value of
        // zero is turned away above.
        const double distance = hvc->c / (7.50725 * hvc->b);
        return fromXyz(xyzFromUvY(w.a + distance * std::cos(hue), w.b + distance * std::sin(hue),
                                  white[1] * fromCubeRoot((hvc->b + 16) / 116)));
    }
    // Text with none of these prefixes is left to the name lookup in parseXColor.
    return std::nullopt;
}

} // namespace

std::optional<quint32> parseXColor(QByteArrayView color) {
    std::optional<quint16> channels[3];
    if (color.startsWith("rgb:")) {
        const QByteArrayView body = color.sliced(4);
        const qsizetype first = body.indexOf('/');
        // second is counted from just after the first slash. Without two slashes nothing is
        // parsed, and a third slash stays in the blue digits, where it fails as a non-hex
        // character.
        const qsizetype second = first < 0 ? -1 : body.sliced(first + 1).indexOf('/');
        if (second < 0)
            return std::nullopt;
        channels[0] = scaledChannel(body.first(first));
        // For "rgb:f/80/0", first is 1 and second is 2, giving "f", "80" and "0". Each channel is
        // scaled from its own width.
        channels[1] = scaledChannel(body.sliced(first + 1, second));
        channels[2] = scaledChannel(body.sliced(first + 2 + second));
    } else if (color.startsWith('#')) {
        const QByteArrayView body = color.sliced(1);
        // Three equal runs of 1 to 4 digits, so only 3, 6, 9 or 12 characters are accepted.
        if (body.isEmpty() || body.size() % 3 != 0 || body.size() > 12)
            return std::nullopt;
        const qsizetype width = body.size() / 3;
        for (int i = 0; i < 3; ++i)
            channels[i] = leftAlignedChannel(body.sliced(i * width, width));
    } else if (const std::optional<quint32> managed = managedColor(color)) {
        return managed;
    } else {
        // Whatever managedColor rejects, including a known prefix with bad numbers, is looked up
        // as a name.
        return namedColor(color);
    }
    // One failed channel, in either hex form, rejects the whole colour.
    if (!channels[0] || !channels[1] || !channels[2])
        return std::nullopt;
    return TerminalColor{*channels[0], *channels[1], *channels[2]}.toRgb();
}

QByteArray formatXColor(quint32 rgb) {
    const auto channel = [](quint32 eight) {
        // Multiplying by 257 repeats the byte: 0xab becomes "abab", and 0x01 gives 0x101, padded
        // to "0101".
        return QByteArray::number(eight * 257, 16).rightJustified(4, '0');
    };
    return QByteArray("rgb:") + channel(rgb >> 16 & 0xFF) + '/' + channel(rgb >> 8 & 0xFF) + '/' +
           channel(rgb & 0xFF);
}
