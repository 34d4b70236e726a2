#include "TerminalEngine.h"

namespace {

// DECRQM's answers.
enum ModeReport { NotRecognized = 0, Set = 1, Reset = 2 };

ModeReport report(bool on) {
    return on ? Set : Reset;
}

} // namespace

void TerminalEngine::setModes(const TerminalParameters& parameters, bool dec, bool on) {
    for (int i = 0; i < parameters.count; ++i) {
        if (!parameters.subParameter[i])
            setMode(parameters.values[i], dec, on);
    }
}

void TerminalEngine::setMode(int mode, bool dec, bool on) {
    if (!dec) {
        if (mode == 4)
            state.insertMode = on;
        else if (mode == 20)
            state.input.newline = on;
        return;
    }
    switch (mode) {
    case 1:
        state.input.applicationCursor = on;
        break;
    case 5:
        if (state.reverseVideo != on) {
            state.reverseVideo = on;
            buffer.touchEverything();
        }
        break;
    case 6:
        state.cursor.originMode = on;
        moveToOrigin(0, 0);
        break;
    case 7:
        state.autowrap = on;
        break;
    case 9:
        setMouseTracking(MouseTracking::X10, on);
        break;
    case 12:
        state.cursorBlinks = on;
        break;
    case 25:
        state.cursorVisible = on;
        break;
    case 47:
        useAlternateScreen(on);
        break;
    case 66:
        state.input.applicationKeypad = on;
        break;
    case 69:
        state.leftRightMarginMode = on;
        if (!on) {
            state.left = 0;
            state.right = buffer.columns();
        }
        break;
    case 1000:
        setMouseTracking(MouseTracking::Click, on);
        break;
    case 1002:
        setMouseTracking(MouseTracking::Drag, on);
        break;
    case 1003:
        setMouseTracking(MouseTracking::Move, on);
        break;
    case 1004:
        state.input.focusEvents = on;
        break;
    case 1005:
        setMouseEncoding(MouseEncoding::Utf8, on);
        break;
    case 1006:
        setMouseEncoding(MouseEncoding::Sgr, on);
        break;
    case 1015:
        setMouseEncoding(MouseEncoding::Urxvt, on);
        break;
    case 1047:
        // Leaving clears the alternate screen first.
        if (!on && buffer.alternateActive())
            buffer.fill(buffer.whole(), blank());
        useAlternateScreen(on);
        break;
    case 1048:
        if (on)
            saveCursor();
        else
            restoreCursor();
        break;
    case 1049:
        // The main screen's cursor is saved on the way in and restored on the way out; the
        // alternate screen starts empty.
        if (on) {
            if (!buffer.alternateActive())
                saveCursor();
            useAlternateScreen(true);
            buffer.fill(buffer.whole(), blank());
        } else {
            useAlternateScreen(false);
            restoreCursor();
        }
        break;
    case 2004:
        state.input.bracketedPaste = on;
        break;
    case 2026:
        state.synchronizedOutput = on;
        break;
    default:
        break;
    }
}

int TerminalEngine::modeReport(int mode, bool dec) const {
    if (!dec) {
        if (mode == 4)
            return report(state.insertMode);
        if (mode == 20)
            return report(state.input.newline);
        // The keyboard never locks (KAM) and nothing is echoed locally (SRM).
        if (mode == 2)
            return Reset;
        if (mode == 12)
            return Set;
        return NotRecognized;
    }
    const TerminalInputModes& input = state.input;
    switch (mode) {
    case 1:
        return report(input.applicationCursor);
    case 5:
        return report(state.reverseVideo);
    case 6:
        return report(state.cursor.originMode);
    case 7:
        return report(state.autowrap);
    case 9:
        return report(input.mouseTracking == MouseTracking::X10);
    case 12:
        return report(state.cursorBlinks);
    case 25:
        return report(state.cursorVisible);
    case 47:
    case 1047:
    case 1049:
        return report(buffer.alternateActive());
    case 66:
        return report(input.applicationKeypad);
    case 69:
        return report(state.leftRightMarginMode);
    case 1000:
        return report(input.mouseTracking == MouseTracking::Click);
    case 1002:
        return report(input.mouseTracking == MouseTracking::Drag);
    case 1003:
        return report(input.mouseTracking == MouseTracking::Move);
    case 1004:
        return report(input.focusEvents);
    case 1005:
        return report(input.mouseEncoding == MouseEncoding::Utf8);
    case 1006:
        return report(input.mouseEncoding == MouseEncoding::Sgr);
    case 1015:
        return report(input.mouseEncoding == MouseEncoding::Urxvt);
    case 1048:
        return Set; // as xterm reports it
    case 2004:
        return report(input.bracketedPaste);
    case 2026:
        return report(state.synchronizedOutput);
    default:
        return NotRecognized;
    }
}

// One tracking mode and one encoding at a time, as in xterm: turning any of them off turns
// tracking (the encoding) off, so a program that ends with the wrong number still leaves the
// mouse to the user.
void TerminalEngine::setMouseTracking(MouseTracking tracking, bool on) {
    state.input.mouseTracking = on ? tracking : MouseTracking::None;
}

void TerminalEngine::setMouseEncoding(MouseEncoding encoding, bool on) {
    state.input.mouseEncoding = on ? encoding : MouseEncoding::Default;
}

void TerminalEngine::useAlternateScreen(bool alternate) {
    buffer.setAlternateActive(alternate);
    state.cursor.pendingWrap = false;
}

void TerminalEngine::saveCursor() {
    state.saved[buffer.alternateActive() ? 1 : 0] = state.cursor;
}

void TerminalEngine::restoreCursor() {
    // A cursor never saved restores as the home position with the default pen.
    const std::optional<TerminalCursor>& saved = state.saved[buffer.alternateActive() ? 1 : 0];
    state.cursor = saved ? *saved : TerminalCursor();
    state.cursor.keepInside(buffer.rows(), buffer.columns());
}

void TerminalEngine::softReset() {
    // DECSTR as xterm does it: modes, margins, character sets, pen and the saved cursor back
    // to their defaults; the screen and the cursor's place stay.
    TerminalCursor& cursor = state.cursor;
    state.cursorVisible = true;
    state.insertMode = false;
    state.autowrap = true;
    state.leftRightMarginMode = false;
    state.input.applicationCursor = false;
    state.input.applicationKeypad = false;
    state.resize(buffer.rows(), buffer.columns());
    state.singleShift = -1;
    TerminalCursor defaults;
    defaults.row = cursor.row;
    defaults.column = cursor.column;
    cursor = defaults;
    state.saved[buffer.alternateActive() ? 1 : 0].reset();
}

void TerminalEngine::programEnded() {
    parser_.reset();
    if (buffer.alternateActive()) {
        useAlternateScreen(false);
        if (state.saved[0])
            restoreCursor();
    }
    if (state.reverseVideo) {
        state.reverseVideo = false;
        buffer.touchEverything();
    }
    softReset();
    state.input = TerminalInputModes();
    state.cursorBlinks = TerminalState().cursorBlinks;
    state.cursorShape = TerminalState().cursorShape;
    state.eightBitControls = false;
    state.synchronizedOutput = false;
    state.lastPrinted = 0;
}

void TerminalEngine::fullReset() {
    const QString title = state.title;
    state = TerminalState();
    state.title = title;
    state.resize(buffer.rows(), buffer.columns());
    useAlternateScreen(true);
    buffer.fill(buffer.whole(), TerminalCell());
    useAlternateScreen(false);
    buffer.fill(buffer.whole(), TerminalCell());
    colors = theme;
}
