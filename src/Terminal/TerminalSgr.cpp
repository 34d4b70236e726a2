/*
 * Applies SGR parameter lists to a pen cell's attributes and colours, and builds the reverse: a
 * parameter string that applySgr() reads back to the same attributes and colours, Protected aside.
 * applySgr() walks one item at a time, an item being a value plus its colon sub-parameters. It
 * hands extended colours to extendedColor() through a ColorArguments window, and every other value
 * to applyOne().
 */
#include "TerminalSgr.h"

#include "Terminal/TerminalParser.h"

#include <QStringBuilder>
#include <optional>

namespace {

using namespace CellAttribute;

constexpr quint16 underlines = Underline | DoubleUnderline;

// Items [from, end) of the parameters: the arguments of one extended colour.
struct ColorArguments {
    const TerminalParameters& parameters;
    int from;
    int end;

    int size() const { return end - from; }
    // Omitted arguments count as 0, as xterm takes them.
    int operator[](int i) const { return qMax(0, parameters.values[from + i]); }
};

// 5;n or 2;r;g;b (the colour space, if any, dropped by the caller).
std::optional<quint32> extendedColor(const ColorArguments& arguments, bool withColorSpace) {
    if (arguments.size() < 1)
        return std::nullopt;
    if (arguments[0] == 5 && arguments.size() >= 2 && arguments[1] <= 255)
        return CellColor::indexed(arguments[1]);
    // With a colour space the layout is 2;cs;r;g;b, so red moves from argument 1 to argument 2.
    const int first = withColorSpace ? 2 : 1;
    if (arguments[0] == 2 && arguments.size() >= first + 3) {
        const int red = arguments[first], green = arguments[first + 1];
        const int blue = arguments[first + 2];
        // A component above 255, like an index above 255, gives no colour, and the pen keeps its
        // old one.
        if (red <= 255 && green <= 255 && blue <= 255)
            return CellColor::rgb(red, green, blue);
    }
    return std::nullopt;
}

void applyUnderline(quint16& attrs, int style) {
    attrs &= ~underlines;
    if (style == 2)
        attrs |= DoubleUnderline;
    else if (style != 0)
        attrs |= Underline; // single, and curly, dotted and dashed drawn as single
}

void applyOne(int value, TerminalCell& pen) {
    quint16& attrs = pen.attrs;
    switch (value) {
    case 0:
        // A reset keeps only the Protected flag, which no SGR value here sets.
        pen.attrs &= Protected;
        pen.fg = CellColor::Default;
        pen.bg = CellColor::Default;
        break;
    case 1:
        attrs |= Bold;
        break;
    case 2:
        attrs |= Dim;
        break;
    case 3:
        attrs |= Italic;
        break;
    case 4:
        applyUnderline(attrs, 1);
        break;
    case 5:
    case 6:
        attrs |= Blink;
        break;
    case 7:
        attrs |= Reverse;
        break;
    case 8:
        attrs |= Conceal;
        break;
    case 9:
        attrs |= Strike;
        break;
    case 21:
        applyUnderline(attrs, 2);
        break;
    case 22:
        attrs &= ~(Bold | Dim);
        break;
    case 23:
        attrs &= ~Italic;
        break;
    case 24:
        attrs &= ~underlines;
        break;
    case 25:
        attrs &= ~Blink;
        break;
    case 27:
        attrs &= ~Reverse;
        break;
    case 28:
        attrs &= ~Conceal;
        break;
    case 29:
        attrs &= ~Strike;
        break;
    case 39:
        pen.fg = CellColor::Default;
        break;
    case 49:
        pen.bg = CellColor::Default;
        break;
    default:
        // Example: 93 gives index 93 - 90 + 8 = 11, one of the bright colours of the first 16;
        // values outside these ranges change nothing.
        if (value >= 30 && value <= 37)
            pen.fg = CellColor::indexed(value - 30);
        else if (value >= 40 && value <= 47)
            pen.bg = CellColor::indexed(value - 40);
        else if (value >= 90 && value <= 97)
            pen.fg = CellColor::indexed(value - 90 + 8);
        else if (value >= 100 && value <= 107)
            pen.bg = CellColor::indexed(value - 100 + 8);
        break;
    }
}

} // namespace

void applySgr(const TerminalParameters& parameters, TerminalCell& pen) {
    if (parameters.count == 0) {
        applyOne(0, pen);
        return;
    }
    int i = 0;
    while (i < parameters.count) {
        // Negative values read as 0, so they act as a reset.
        const int value = qMax(0, parameters.values[i]);
        int end = i + 1; // past the sub-parameters that belong to this item
        while (end < parameters.count && parameters.subParameter[end])
            ++end;
        // colon is true only when the item carries sub-parameters, as 38:5:196 does and 38;5;196
        // does not.
        const bool colon = end > i + 1;
        if (value == 38 || value == 48 || value == 58) {
            std::optional<quint32> color;
            if (colon) {
                // 38:2:r:g:b or, with the colour space ITU T.416 puts first, 38:2:cs:r:g:b.
                const ColorArguments arguments{parameters, i + 1, end};
                // Five arguments mean a colour space is present: 38:2::10:20:30 has 2, an empty
                // slot, then r, g and b.
                color = extendedColor(arguments, arguments.size() >= 5);
            } else {
                // The arguments follow as parameters of their own: 5;n or 2;r;g;b.
                const int form = i + 1 < parameters.count ? parameters.values[i + 1] : -1;
                // end spans the form and its arguments: 38;5;196 gives i + 3, 38;2;r;g;b gives i +
                // 5, and any other form skips only the one parameter after it; the clamp to count
                // keeps a cut-off list from reading past its end.
                end = qMin(parameters.count, i + (form == 5 ? 3 : form == 2 ? 5 : 2));
                color = extendedColor(ColorArguments{parameters, i + 1, end}, false);
            }
            if (color && value == 38)
                pen.fg = *color;
            else if (color && value == 48)
                pen.bg = *color;
            // 58 (underline colour) is read so its arguments are not taken as attributes.
        } else if (value == 4 && colon) {
            // 4:n takes the style from the first sub-parameter; 4:0 turns underlining off.
            applyUnderline(pen.attrs, qMax(0, parameters.values[i + 1]));
        } else {
            applyOne(value, pen);
        }
        // Resuming at end skips the sub-parameters of items that applyOne() does not read, such as
        // the :1 of 1:1.
        i = end;
    }
}

namespace {

QByteArray colorParameters(quint32 color, int base) {
    switch (CellColor::kind(color)) {
    case CellColor::Indexed: {
        const int index = CellColor::index(color);
        // Example with base 30: index 3 gives 33, index 12 gives 30 + 60 + 4 = 94, and index 200
        // gives 38:5:200.
        if (index < 8)
            return QByteArray::number(base + index);
        if (index < 16)
            return QByteArray::number(base + 60 + index - 8);
        return QByteArray::number(base + 8) + ":5:" + QByteArray::number(index);
    }
    case CellColor::Rgb:
        // The empty slot after 2 stands for the colour space, so applySgr() sees five arguments
        // and reads r, g and b after it.
        return QByteArray::number(base + 8) + ":2::" + QByteArray::number(color >> 16 & 0xFF) +
               ':' + QByteArray::number(color >> 8 & 0xFF) + ':' + QByteArray::number(color & 0xFF);
    default:
        // Default colours give no parameter, because the leading 0 already restores them.
        return QByteArray();
    }
}

} // namespace

QByteArray sgrParameters(const TerminalCell& pen) {
    static constexpr struct {
        quint16 flag;
        const char* parameter;
    } flags[] = {
        {Bold, "1"},    {Dim, "2"},     {Italic, "3"}, {Underline, "4"},        {Blink, "5"},
        {Reverse, "7"}, {Conceal, "8"}, {Strike, "9"}, {DoubleUnderline, "21"},
    };
    // Starting with 0 resets the reader's pen first, so flags absent here end up cleared there.
    QByteArray result = "0";
    for (const auto& [flag, parameter] : flags) {
        if (pen.attrs & flag)
            result += ';' + QByteArray(parameter);
    }
    for (const QByteArray& color : {colorParameters(pen.fg, 30), colorParameters(pen.bg, 40)}) {
        if (!color.isEmpty())
            result += ';' + color;
    }
    return result;
}
