#include "BoxDrawing.h"

#include "TerminalView/DevicePixels.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>
#include <algorithm>

namespace {

// The arms of U+2500–U+257F from the centre to the cell's edges, in the order left, right,
// up, down: '.' none, 'l' light, 'h' heavy, 'd' double. Dashed lines, arcs and diagonals
// are drawn by their own rules below; their entries give the arms' weight only.
constexpr const char* armTable[128] = {
    "ll..", "hh..", "..ll", "..hh", "ll..", "hh..", "..ll", "..hh", // 2500 ─━│┃┄┅┆┇
    "ll..", "hh..", "..ll", "..hh", ".l.l", ".h.l", ".l.h", ".h.h", // 2508 ┈┉┊┋┌┍┎┏
    "l..l", "h..l", "l..h", "h..h", ".ll.", ".hl.", ".lh.", ".hh.", // 2510 ┐┑┒┓└┕┖┗
    "l.l.", "h.l.", "l.h.", "h.h.", ".lll", ".hll", ".lhl", ".llh", // 2518 ┘┙┚┛├┝┞┟
    ".lhh", ".hhl", ".hlh", ".hhh", "l.ll", "h.ll", "l.hl", "l.lh", // 2520 ┠┡┢┣┤┥┦┧
    "l.hh", "h.hl", "h.lh", "h.hh", "ll.l", "hl.l", "lh.l", "hh.l", // 2528 ┨┩┪┫┬┭┮┯
    "ll.h", "hl.h", "lh.h", "hh.h", "lll.", "hll.", "lhl.", "hhl.", // 2530 ┰┱┲┳┴┵┶┷
    "llh.", "hlh.", "lhh.", "hhh.", "llll", "hlll", "lhll", "hhll", // 2538 ┸┹┺┻┼┽┾┿
    "llhl", "lllh", "llhh", "hlhl", "lhhl", "hllh", "lhlh", "hhhl", // 2540 ╀╁╂╃╄╅╆╇
    "hhlh", "hlhh", "lhhh", "hhhh", "ll..", "hh..", "..ll", "..hh", // 2548 ╈╉╊╋╌╍╎╏
    "dd..", "..dd", ".d.l", ".l.d", ".d.d", "d..l", "l..d", "d..d", // 2550 ═║╒╓╔╕╖╗
    ".dl.", ".ld.", ".dd.", "d.l.", "l.d.", "d.d.", ".dll", ".ldd", // 2558 ╘╙╚╛╜╝╞╟
    ".ddd", "d.ll", "l.dd", "d.dd", "dd.l", "ll.d", "dd.d", "ddl.", // 2560 ╠╡╢╣╤╥╦╧
    "lld.", "ddd.", "ddll", "lldd", "dddd", ".l.l", "l..l", "l.l.", // 2568 ╨╩╪╫╬╭╮╯
    ".ll.", "....", "....", "....", "l...", "..l.", ".l..", "...l", // 2570 ╰╱╲╳╴╵╶╷
    "h...", "..h.", ".h..", "...h", "lh..", "..lh", "hl..", "..hl", // 2578 ╸╹╺╻╼╽╾╿
};

enum class Weight { None, Light, Heavy, Double };

Weight weightOf(char code) {
    switch (code) {
    case 'l':
        return Weight::Light;
    case 'h':
        return Weight::Heavy;
    case 'd':
        return Weight::Double;
    default:
        return Weight::None;
    }
}

// Device pixels [begin, end) on one axis.
struct Span {
    int begin;
    int end;
};

// The two strokes of a double line.
struct Strokes {
    Span first;
    Span second;
};

// One character's drawing, in whole device pixels, so that edges round alike in every cell.
class BoxPainter {
public:
    BoxPainter(QPainter& painter, const QRectF& cell, const QColor& color, qreal lineWidth)
        : painter_(painter)
        , color_(color)
        , pixels_(painter) {
        const QRectF onDevice = pixels_.toDevice.mapRect(cell);
        x_ = {qRound(onDevice.left()), qRound(onDevice.right())};
        y_ = {qRound(onDevice.top()), qRound(onDevice.bottom())};
        const int room = qMax(1, std::min(x_.end - x_.begin, y_.end - y_.begin));
        // A double line (two strokes and the gap between) must still fit the cell.
        light_ = std::clamp(qRound(lineWidth * pixels_.ratio()), 1, qMax(1, room / 3));
        heavy_ = qMin(2 * light_, room);
    }

    void lines(char32_t c);
    void blocks(char32_t c);
    void braille(int dots);

private:
    QRectF logical(int left, int top, int right, int bottom) const {
        return pixels_.toLogical.mapRect(QRectF(left, top, right - left, bottom - top));
    }
    void fill(int left, int top, int right, int bottom) {
        if (right > left && bottom > top)
            painter_.fillRect(logical(left, top, right, bottom), color_);
    }
    Span single(Span on, Weight weight) const {
        const int width = weight == Weight::Heavy ? heavy_ : light_;
        const int begin = on.begin + (on.end - on.begin - width) / 2;
        return {begin, begin + width};
    }
    Strokes doubled(Span on) const {
        const int begin = on.begin + (on.end - on.begin - 3 * light_) / 2;
        return {{begin, begin + light_}, {begin + 2 * light_, begin + 3 * light_}};
    }
    void arms(Weight nearArm, Weight farArm, Weight before, Weight after, bool horizontal);
    void dashes(int count, Weight weight, bool horizontal);
    void arc(bool right, bool down);
    void diagonals(bool rising, bool falling);
    // Antialiased lines given in device pixels, kept to the cell.
    void stroke(const QPainterPath& path);

    QPainter& painter_;
    QColor color_;
    DevicePixels pixels_;
    Span x_{};
    Span y_{};
    int light_ = 1;
    int heavy_ = 2;
};

// The arms along one axis ("near" from the start of `along`, "far" from its end) meet the
// lines across it ("before" and "after" the centre): a single line runs on over the lines
// across, a double line's strokes stop at the stroke they join, so corners and crossings
// close without a gap or a spur.
void BoxPainter::arms(Weight nearArm, Weight farArm, Weight before, Weight after, bool horizontal) {
    const Span along = horizontal ? x_ : y_;
    const Span across = horizontal ? y_ : x_;
    const int middle = along.begin + (along.end - along.begin) / 2;
    const auto bandOf = [&](Weight weight) {
        if (weight == Weight::Double) {
            const Strokes strokes = doubled(along);
            return Span{strokes.first.begin, strokes.second.end};
        }
        return single(along, weight);
    };
    // The extent of the lines across, which a single arm runs over.
    int low = middle;
    int high = middle;
    bool crossed = false;
    for (const Weight crossing : {before, after}) {
        if (crossing == Weight::None)
            continue;
        const Span band = bandOf(crossing);
        low = crossed ? qMin(low, band.begin) : band.begin;
        high = crossed ? qMax(high, band.end) : band.end;
        crossed = true;
    }
    // Where a stroke on the side of `own` ends, coming from the near or from the far end.
    const auto reach = [&](Weight own, Weight other, bool fromNear) {
        if (own == Weight::Double)
            return fromNear ? doubled(along).first.end : doubled(along).second.begin;
        if (own != Weight::None)
            return fromNear ? single(along, own).end : single(along, own).begin;
        if (other == Weight::Double)
            return fromNear ? doubled(along).second.end : doubled(along).first.begin;
        if (other != Weight::None)
            return fromNear ? single(along, other).end : single(along, other).begin;
        return middle;
    };
    const auto draw = [&](int from, int to, Span band) {
        if (horizontal)
            fill(from, band.begin, to, band.end);
        else
            fill(band.begin, from, band.end, to);
    };
    for (const bool fromNear : {true, false}) {
        const Weight arm = fromNear ? nearArm : farArm;
        if (arm == Weight::None)
            continue;
        const auto span = [&](int stop) {
            return fromNear ? std::pair{along.begin, stop} : std::pair{stop, along.end};
        };
        if (arm == Weight::Double) {
            const Strokes strokes = doubled(across);
            const auto [firstFrom, firstTo] = span(reach(before, after, fromNear));
            draw(firstFrom, firstTo, strokes.first);
            const auto [secondFrom, secondTo] = span(reach(after, before, fromNear));
            draw(secondFrom, secondTo, strokes.second);
        } else {
            const auto [from, to] = span(fromNear ? high : low);
            draw(from, to, single(across, arm));
        }
    }
}

void BoxPainter::dashes(int count, Weight weight, bool horizontal) {
    const Span along = horizontal ? x_ : y_;
    const Span band = single(horizontal ? y_ : x_, weight);
    const int length = along.end - along.begin;
    const int gap = qMax(1, qRound(length / (2.0 * count)));
    for (int i = 0; i < count; ++i) {
        const int from = along.begin + length * i / count;
        const int to = along.begin + length * (i + 1) / count - gap;
        if (horizontal)
            fill(from, band.begin, to, band.end);
        else
            fill(band.begin, from, band.end, to);
    }
}

void BoxPainter::stroke(const QPainterPath& path) {
    painter_.save();
    painter_.setClipRect(logical(x_.begin, y_.begin, x_.end, y_.end), Qt::IntersectClip);
    painter_.setRenderHint(QPainter::Antialiasing);
    painter_.setPen(QPen(color_, light_ / pixels_.ratio(), Qt::SolidLine, Qt::FlatCap));
    painter_.setBrush(Qt::NoBrush);
    painter_.drawPath(pixels_.toLogical.map(path));
    painter_.restore();
}

// A quarter circle joining the arms to the right or left and down or up; the straight ends lie
// exactly where a light line of the neighbouring cell does.
void BoxPainter::arc(bool right, bool down) {
    const Span vertical = single(x_, Weight::Light);
    const Span horizontal = single(y_, Weight::Light);
    const qreal cx = (vertical.begin + vertical.end) / 2.0;
    const qreal cy = (horizontal.begin + horizontal.end) / 2.0;
    // A straight stub at the cell's edges, where the neighbour's line goes on.
    const qreal radius =
        qMax<qreal>(0, std::min({cx - x_.begin, x_.end - cx, cy - y_.begin, y_.end - cy}) - light_);
    const QPointF centre(cx + (right ? radius : -radius), cy + (down ? radius : -radius));
    QPainterPath path(QPointF(right ? x_.end : x_.begin, cy));
    path.arcTo(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius),
               down ? 90 : 270, right == down ? 90 : -90);
    path.lineTo(cx, down ? y_.end : y_.begin);
    stroke(path);
}

void BoxPainter::diagonals(bool rising, bool falling) {
    QPainterPath path;
    if (rising) {
        path.moveTo(x_.end, y_.begin);
        path.lineTo(x_.begin, y_.end);
    }
    if (falling) {
        path.moveTo(x_.begin, y_.begin);
        path.lineTo(x_.end, y_.end);
    }
    stroke(path);
}

void BoxPainter::lines(char32_t c) {
    const char* code = armTable[c - 0x2500];
    const Weight left = weightOf(code[0]);
    const Weight right = weightOf(code[1]);
    const Weight up = weightOf(code[2]);
    const Weight down = weightOf(code[3]);
    const bool horizontal = left != Weight::None;
    switch (c) {
    case 0x2504: // ┄ ┅ ┆ ┇: three dashes
    case 0x2505:
    case 0x2506:
    case 0x2507:
        dashes(3, horizontal ? left : up, horizontal);
        return;
    case 0x2508: // ┈ ┉ ┊ ┋: four
    case 0x2509:
    case 0x250A:
    case 0x250B:
        dashes(4, horizontal ? left : up, horizontal);
        return;
    case 0x254C: // ╌ ╍ ╎ ╏: two
    case 0x254D:
    case 0x254E:
    case 0x254F:
        dashes(2, horizontal ? left : up, horizontal);
        return;
    case 0x256D: // ╭
        arc(true, true);
        return;
    case 0x256E: // ╮
        arc(false, true);
        return;
    case 0x256F: // ╯
        arc(false, false);
        return;
    case 0x2570: // ╰
        arc(true, false);
        return;
    case 0x2571: // ╱ ╲ ╳
    case 0x2572:
    case 0x2573:
        diagonals(c != 0x2572, c != 0x2571);
        return;
    default:
        arms(left, right, up, down, true);
        arms(up, down, left, right, false);
    }
}

void BoxPainter::blocks(char32_t c) {
    const int width = x_.end - x_.begin;
    const int height = y_.end - y_.begin;
    const auto xAt = [&](int eighths) { return x_.begin + (width * eighths + 4) / 8; };
    const auto yAt = [&](int eighths) { return y_.begin + (height * eighths + 4) / 8; };
    if (c == 0x2580) { // ▀
        fill(x_.begin, y_.begin, x_.end, yAt(4));
    } else if (c <= 0x2588) { // ▁ ▂ ▃ ▄ ▅ ▆ ▇ █: the lower eighths
        fill(x_.begin, yAt(8 - int(c - 0x2580)), x_.end, y_.end);
    } else if (c <= 0x258F) { // ▉ ▊ ▋ ▌ ▍ ▎ ▏: the left eighths, widest first
        fill(x_.begin, y_.begin, xAt(int(0x2590 - c)), y_.end);
    } else if (c == 0x2590) { // ▐
        fill(xAt(4), y_.begin, x_.end, y_.end);
    } else if (c <= 0x2593) { // ░ ▒ ▓: a quarter, half, three quarters of the colour
        const QColor full = color_;
        color_.setAlphaF(full.alphaF() * int(c - 0x2590) / 4);
        fill(x_.begin, y_.begin, x_.end, y_.end);
        color_ = full;
    } else if (c == 0x2594) { // ▔
        fill(x_.begin, y_.begin, x_.end, yAt(1));
    } else if (c == 0x2595) { // ▕
        fill(xAt(7), y_.begin, x_.end, y_.end);
    } else { // quadrants ▖ ▗ ▘ ▙ ▚ ▛ ▜ ▝ ▞ ▟
        enum : int { UpperLeft = 1, UpperRight = 2, LowerLeft = 4, LowerRight = 8 };
        static constexpr int quadrants[10] = {
            LowerLeft,
            LowerRight,
            UpperLeft,
            UpperLeft | LowerLeft | LowerRight,
            UpperLeft | LowerRight,
            UpperLeft | UpperRight | LowerLeft,
            UpperLeft | UpperRight | LowerRight,
            UpperRight,
            UpperRight | LowerLeft,
            UpperRight | LowerLeft | LowerRight,
        };
        const int set = quadrants[c - 0x2596];
        const int mx = xAt(4);
        const int my = yAt(4);
        if (set & UpperLeft)
            fill(x_.begin, y_.begin, mx, my);
        if (set & UpperRight)
            fill(mx, y_.begin, x_.end, my);
        if (set & LowerLeft)
            fill(x_.begin, my, mx, y_.end);
        if (set & LowerRight)
            fill(mx, my, x_.end, y_.end);
    }
}

// Eight dots in two columns of four; bits 0 to 7 are dots 1 to 8, which run down the left
// column (1, 2, 3, then 7) and the right one (4, 5, 6, then 8).
void BoxPainter::braille(int dots) {
    static constexpr int columnOf[8] = {0, 0, 0, 1, 1, 1, 0, 1};
    static constexpr int rowOf[8] = {0, 1, 2, 0, 1, 2, 3, 3};
    const int width = x_.end - x_.begin;
    const int height = y_.end - y_.begin;
    const int size = qMax(1, std::min(width / 2, height / 4) / 2);
    for (int bit = 0; bit < 8; ++bit) {
        if (!(dots & (1 << bit)))
            continue;
        const int left = x_.begin + width * columnOf[bit] / 2;
        const int right = x_.begin + width * (columnOf[bit] + 1) / 2;
        const int top = y_.begin + height * rowOf[bit] / 4;
        const int bottom = y_.begin + height * (rowOf[bit] + 1) / 4;
        const int x = left + (right - left - size) / 2;
        const int y = top + (bottom - top - size) / 2;
        fill(x, y, x + size, y + size);
    }
}

} // namespace

namespace BoxDrawing {

bool covers(char32_t c) {
    return (c >= 0x2500 && c <= 0x259F) || (c >= 0x2800 && c <= 0x28FF);
}

void paint(QPainter& painter, char32_t c, const QRectF& cell, const QColor& color,
           qreal lineWidth) {
    BoxPainter box(painter, cell, color, lineWidth);
    if (c >= 0x2500 && c <= 0x257F)
        box.lines(c);
    else if (c >= 0x2580 && c <= 0x259F)
        box.blocks(c);
    else if (c >= 0x2800 && c <= 0x28FF)
        box.braille(int(c - 0x2800));
}

} // namespace BoxDrawing
