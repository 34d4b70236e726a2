#include "TerminalEngine.h"

#include "Terminal/TerminalEmulator.h"
#include "Terminal/TerminalSgr.h"

void TerminalEngine::answer(const QByteArray& bytes) {
    Q_EMIT emulator_.answer(bytes);
}

// Answers begin with 7-bit escapes unless a program switched to 8-bit controls (S8C1T).
QByteArray TerminalEngine::csi() const {
    return state.eightBitControls ? QByteArray(1, char(0x9B)) : QByteArray("\x1b[");
}

QByteArray TerminalEngine::osc() const {
    return state.eightBitControls ? QByteArray(1, char(0x9D)) : QByteArray("\x1b]");
}

QByteArray TerminalEngine::dcs() const {
    return state.eightBitControls ? QByteArray(1, char(0x90)) : QByteArray("\x1bP");
}

QByteArray TerminalEngine::st() const {
    return state.eightBitControls ? QByteArray(1, char(0x9C)) : QByteArray("\x1b\\");
}

void TerminalEngine::deviceAttributes(const TerminalParameters& parameters, bool secondary) {
    // A request whose first parameter is not 0 gets no answer.
    if (parameters.at(0, 0, false) != 0)
        return;
    // Made once: programs ask often, some in floods.
    static const QByteArray answers[2][2] = {
        {"\x1b[?65;4;1;2;6;21;22;17;28c", "\x9b?65;4;1;2;6;21;22;17;28c"},
        {"\x1b[>65;20;1c", "\x9b>65;20;1c"},
    };
    answer(answers[secondary][state.eightBitControls]);
}

void TerminalEngine::statusReport(const TerminalParameters& parameters, bool dec) {
    const int request = parameters.at(0, 0, false);
    const TerminalCursor& cursor = state.cursor;
    // In origin mode the position counts from the margins' corner.
    const int row = cursor.row - (cursor.originMode ? state.top : 0) + 1;
    const int column = cursor.column - (cursor.originMode ? state.left : 0) + 1;
    const QByteArray position = QByteArray::number(row) + ';' + QByteArray::number(column);
    if (!dec && request == 5)
        answer(csi() + "0n");
    else if (!dec && request == 6)
        answer(csi() + position + 'R');
    else if (dec && request == 6)
        answer(csi() + '?' + position + ";1R");
    else if (dec)
        decStatusReport(request, parameters.at(1, 0, false));
    else
        ++unknownSequences;
}

void TerminalEngine::decStatusReport(int request, int argument) {
    // The answers xterm gives; Kelvo has no DEC locator, so it says so (xterm says it has one).
    switch (request) {
    case 5:
        answer(csi() + "?0n"); // ready
        break;
    case 15:
        answer(csi() + "?13n"); // no printer
        break;
    case 25:
        answer(csi() + "?20n"); // user-defined keys unlocked
        break;
    case 26:
        answer(csi() + "?27;1;0;0n"); // keyboard: North American, ready
        break;
    case 53:
    case 55:
        answer(csi() + "?50n"); // no locator
        break;
    case 56:
        answer(csi() + "?57;0n"); // locator type unknown
        break;
    case 62:
        answer(csi() + "0000*{"); // no room for macros
        break;
    case 63:
        // The checksum of the (empty) macro space, tagged with the program's own number.
        answer(dcs() + QByteArray::number(argument) + "!~0000" + st());
        break;
    case 75:
        answer(csi() + "?70n"); // no communication errors
        break;
    case 85:
        answer(csi() + "?83n"); // no multiple sessions
        break;
    default:
        ++unknownSequences;
        break;
    }
}

void TerminalEngine::modeRequest(const TerminalParameters& parameters, bool dec) {
    const int mode = parameters.at(0, 0, false);
    answer(csi() + (dec ? "?" : "") + QByteArray::number(mode) + ';' +
           QByteArray::number(modeReport(mode, dec)) + "$y");
}

void TerminalEngine::windowReport(const TerminalParameters& parameters) {
    // Sizes only; titles are never reported (a title is outside text a program may inject).
    const int rows = buffer.rows();
    const int columns = buffer.columns();
    const auto sizeAnswer = [&](int kind, int height, int width) {
        answer(csi() + QByteArray::number(kind) + ';' + QByteArray::number(height) + ';' +
               QByteArray::number(width) + 't');
    };
    const bool pixelsKnown = cellWidth > 0 && cellHeight > 0;
    switch (parameters.at(0, 0, false)) {
    case 14:
        if (pixelsKnown)
            sizeAnswer(4, rows * cellHeight, columns * cellWidth);
        break;
    case 16:
        if (pixelsKnown)
            sizeAnswer(6, cellHeight, cellWidth);
        break;
    case 18:
        sizeAnswer(8, rows, columns);
        break;
    // The window's state, place and size on the desktop, and its titles, stay unanswered.
    case 11:
    case 13:
    case 15:
    case 19:
    case 20:
    case 21:
        break;
    default:
        ++unknownSequences;
        break;
    }
}

void TerminalEngine::versionReport(const TerminalParameters& parameters) {
    if (parameters.at(0, 0, false) != 0)
        return;
    answer(dcs() + ">|Kelvo(" KELVO_VERSION ")" + st());
}

void TerminalEngine::statusStringRequest(QByteArrayView request) {
    // DECRQSS: DCS 1 $ r value ST for a setting Kelvo knows, DCS 0 $ r ST otherwise.
    const QByteArray value = statusString(request);
    if (value.isEmpty()) {
        ++unknownSequences;
        answer(dcs() + "0$r" + st());
    } else
        answer(dcs() + "1$r" + value + st());
}

QByteArray TerminalEngine::statusString(QByteArrayView request) const {
    const auto pair = [](int first, int second) -> QByteArray {
        return QByteArray::number(first) + ';' + QByteArray::number(second);
    };
    if (request == "m")
        return sgrParameters(state.cursor.pen) + 'm';
    if (request == "r")
        return pair(state.top + 1, state.bottom) + 'r';
    if (request == "s")
        return pair(state.left + 1, state.right) + 's';
    if (request == " q") {
        const int shape = state.cursorShape == TerminalCursorShape::Block       ? 1
                          : state.cursorShape == TerminalCursorShape::Underline ? 3
                                                                                : 5;
        return QByteArray::number(shape + (state.cursorBlinks ? 0 : 1)) + " q";
    }
    if (request == "\"q")
        return (state.cursor.pen.attrs & CellAttribute::Protected) ? "1\"q" : "0\"q";
    if (request == "\"p")
        return "65;1\"p";
    if (request == "t")
        return QByteArray::number(buffer.rows()) + 't';
    if (request == "*|")
        return QByteArray::number(buffer.rows()) + "*|";
    return QByteArray();
}
