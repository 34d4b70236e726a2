/*
 * Handles OSC and DCS strings once they are parsed: oscDispatch reads the leading command number
 * and routes the rest to the title, hyperlink, palette and dynamic-colour handlers, while
 * dcsDispatch passes only DECRQSS on. Colour changes write into `colors`, resets copy back from
 * `theme`, and each change ends in colorsChanged, which marks the whole buffer for redraw. Queries
 * answer through answer() and end with BEL or ST to match how the request ended. Both dispatchers
 * first clear lastPrinted and lineFeedFrom.
 */
#include "TerminalEngine.h"

#include "Terminal/TerminalEmulator.h"
#include "Terminal/TerminalXColor.h"

namespace {

// OSC 10, 11 and 12 name the dynamic colours.
constexpr int foregroundColor = 10;
constexpr int backgroundColor = 11;
constexpr int cursorColor = 12;

// The number before the first ';' (the whole of `text` without one), -1 when not a number.
int leadingNumber(QByteArrayView text, QByteArrayView* rest) {
    const qsizetype separator = text.indexOf(';');
    const QByteArrayView digits = separator < 0 ? text : text.first(separator);
    *rest = separator < 0 ? QByteArrayView() : text.sliced(separator + 1);
    // Five digits at most keep the sum within int, 99999 being the largest. "12;abc" gives 12 with
    // rest "abc", "4" gives 4 with an empty rest, and "x;1" or "" gives -1.
    if (digits.isEmpty() || digits.size() > 5)
        return -1;
    int value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

void TerminalEngine::oscDispatch(QByteArrayView payload, bool bellTerminated) {
    state.lastPrinted = 0;
    state.lineFeedFrom.reset();
    QByteArrayView argument;
    const int command = leadingNumber(payload, &argument);
    // "2;" sets an empty title, while a bare "2" has no ';' and leaves the title alone, though
    // both leave `argument` empty.
    const bool hasArgument = payload.contains(';');
    switch (command) {
    case 0: // icon name and window title
    case 2: // window title
        if (hasArgument)
            setTitle(argument);
        break;
    case 4: // palette colours: set or query
        paletteColors(argument, bellTerminated);
        break;
    case 8: // hyperlink
        if (hasArgument)
            setHyperlink(argument);
        break;
    case foregroundColor:
    case backgroundColor:
    case cursorColor: // dynamic colours: set or query
        dynamicColors(command, argument, bellTerminated);
        break;
    case 52: // clipboard: never reached by programs
        break;
    case 104: // reset palette colours
        resetPaletteColors(argument);
        break;
    case 110:
    case 111:
    case 112: // reset a dynamic colour
        // 110, 111 and 112 map to 10, 11 and 12, the dynamic colour numbers.
        resetDynamicColor(command - 100);
        break;
    default:
        ++unknownSequences;
        break;
    }
}

void TerminalEngine::setTitle(QByteArrayView text) {
    const QString title = QString::fromUtf8(text);
    if (title == state.title)
        return;
    state.title = title;
    Q_EMIT emulator_.titleChanged(title);
}

void TerminalEngine::setHyperlink(QByteArrayView argument) {
    // OSC 8 ; parameters ; address: cells written from here on carry the link.
    const qsizetype uriStart = argument.indexOf(';');
    // Without the ';' that ends the parameters, the string is ignored and the pen's link stays as
    // it was.
    if (uriStart < 0)
        return;
    const QByteArrayView uri = argument.sliced(uriStart + 1);
    std::optional<TerminalCursor>* saved = state.saved;
    // The pen of each saved cursor is handed to linkId along with the current pen; an empty
    // address sets link 0, which ends the link.
    TerminalCell* mainPen = saved[0] ? &saved[0]->pen : nullptr;
    TerminalCell* alternatePen = saved[1] ? &saved[1]->pen : nullptr;
    state.cursor.pen.link =
        uri.isEmpty()
            ? 0
            : buffer.linkId(QString::fromUtf8(uri), {&state.cursor.pen, mainPen, alternatePen});
}

void TerminalEngine::paletteColors(QByteArrayView arguments, bool bellTerminated) {
    // OSC 4 ; index ; color [; index ; color ...]: "?" asks for the colour.
    while (!arguments.isEmpty()) {
        QByteArrayView rest;
        const int index = leadingNumber(arguments, &rest);
        // A bad index or a missing colour ends the whole list: "1;red;300;blue" sets 1 and stops
        // at 300.
        if (index < 0 || index > 255 || rest.isEmpty())
            return;
        const qsizetype end = rest.indexOf(';');
        const QByteArrayView color = end < 0 ? rest : rest.first(end);
        // The colour runs to the next ';', so arguments then starts at the next index.
        arguments = end < 0 ? QByteArrayView() : rest.sliced(end + 1);
        if (color == "?") {
            answer(osc() + "4;" + QByteArray::number(index) + ';' +
                   formatXColor(colors.indexed(index)) + (bellTerminated ? "\a" : st()));
        } else if (const std::optional<quint32> rgb = parseXColor(color)) {
            colors.setIndexed(index, *rgb);
            colorsChanged();
        }
    }
}

void TerminalEngine::resetPaletteColors(QByteArrayView arguments) {
    // A bare OSC 104 resets all 256 entries.
    if (arguments.isEmpty()) {
        for (int index = 0; index < 256; ++index)
            colors.setIndexed(index, theme.indexed(index));
        colorsChanged();
        return;
    }
    while (!arguments.isEmpty()) {
        QByteArrayView rest;
        const int index = leadingNumber(arguments, &rest);
        // Unlike paletteColors, an out-of-range or non-numeric index is skipped and the loop goes
        // on: "1;300;2" resets 1 and 2.
        if (index >= 0 && index <= 255)
            colors.setIndexed(index, theme.indexed(index));
        arguments = rest;
    }
    colorsChanged();
}

void TerminalEngine::dynamicColors(int first, QByteArrayView arguments, bool bellTerminated) {
    // OSC 10 ; fg [; bg [; cursor]]: each further one sets the next colour, as in xterm.
    for (int which = first; which <= cursorColor && !arguments.isEmpty(); ++which) {
        const qsizetype end = arguments.indexOf(';');
        const QByteArrayView color = end < 0 ? arguments : arguments.first(end);
        arguments = end < 0 ? QByteArrayView() : arguments.sliced(end + 1);
        if (color == "?") {
            answer(osc() + QByteArray::number(which) + ';' + formatXColor(dynamicColor(which)) +
                   (bellTerminated ? "\a" : st()));
        } else if (const std::optional<quint32> rgb = parseXColor(color)) {
            setDynamicColor(which, *rgb);
            colorsChanged();
        }
    }
}

void TerminalEngine::resetDynamicColor(int which) {
    // Any number other than 10 or 11 falls to the cursor colour, as in dynamicColor and
    // setDynamicColor.
    const quint32 themed = which == foregroundColor   ? theme.foreground()
                           : which == backgroundColor ? theme.background()
                                                      : theme.cursor();
    setDynamicColor(which, themed);
    colorsChanged();
}

quint32 TerminalEngine::dynamicColor(int which) const {
    return which == foregroundColor   ? colors.foreground()
           : which == backgroundColor ? colors.background()
                                      : colors.cursor();
}

void TerminalEngine::setDynamicColor(int which, quint32 rgb) {
    if (which == foregroundColor)
        colors.setForeground(rgb);
    else if (which == backgroundColor)
        colors.setBackground(rgb);
    else
        colors.setCursor(rgb);
}

void TerminalEngine::colorsChanged() {
    buffer.touchEverything();
}

void TerminalEngine::dcsDispatch(const TerminalParameters&, QByteArrayView intermediates,
                                 char final, QByteArrayView payload) {
    state.lastPrinted = 0;
    state.lineFeedFrom.reset();
    if (intermediates == "$" && final == 'q') // DECRQSS: request a setting
        statusStringRequest(payload);
    else
        ++unknownSequences;
}
