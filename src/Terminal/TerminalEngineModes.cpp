#include "TerminalEngine.h"

#include <algorithm>

namespace {

// DECRQM's answers.
enum ModeReport { NotRecognized = 0, Set = 1, Reset = 2, AlwaysSet = 3, AlwaysReset = 4 };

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
    // The modes Kelvo knows are the ones it reports; a fixed one is taken and ignored.
    if (modeReport(mode, dec) == NotRecognized)
        ++unknownSequences;
    if (!dec) {
        if (mode == 4) // IRM: insert mode
            state.insertMode = on;
        else if (mode == 20) // LNM: line feed also returns the carriage
            state.input.newline = on;
        return;
    }
    switch (mode) {
    case 1: // DECCKM: application cursor keys
        state.input.applicationCursor = on;
        break;
    case 5: // DECSCNM: reverse video
        if (state.reverseVideo != on) {
            state.reverseVideo = on;
            buffer.touchEverything();
        }
        break;
    case 6: // DECOM: origin mode
        state.cursor.originMode = on;
        moveToOrigin(0, 0);
        break;
    case 7: // DECAWM: autowrap
        state.autowrap = on;
        break;
    case 9: // X10 mouse reports
        setMouseTracking(MouseTracking::X10, on);
        break;
    case 12: // cursor blinking
        state.cursorBlinks = on;
        break;
    case 25: // DECTCEM: cursor shown
        state.cursorVisible = on;
        break;
    case 45: // reverse wraparound
        state.reverseWrap = on;
        break;
    case 47: // alternate screen
        useAlternateScreen(on);
        break;
    case 66: // DECNKM: application keypad
        state.input.applicationKeypad = on;
        break;
    case 69: // DECLRMM: left and right margins
        state.leftRightMarginMode = on;
        if (!on) {
            state.left = 0;
            state.right = buffer.columns();
        }
        break;
    case 1000: // mouse reports on click
        setMouseTracking(MouseTracking::Click, on);
        break;
    case 1002: // mouse reports on drag
        setMouseTracking(MouseTracking::Drag, on);
        break;
    case 1003: // mouse reports on any motion
        setMouseTracking(MouseTracking::Move, on);
        break;
    case 1004: // focus reports
        state.input.focusEvents = on;
        break;
    case 1005: // UTF-8 mouse encoding
        setMouseEncoding(MouseEncoding::Utf8, on);
        break;
    case 1006: // SGR mouse encoding
        setMouseEncoding(MouseEncoding::Sgr, on);
        break;
    case 1015: // urxvt mouse encoding
        setMouseEncoding(MouseEncoding::Urxvt, on);
        break;
    case 1045: // extended reverse wraparound
        state.reverseWrapExtended = on;
        break;
    case 1047: // alternate screen, cleared on leaving
        // Leaving clears the alternate screen first.
        if (!on && buffer.alternateActive())
            buffer.fill(buffer.whole(), blank());
        useAlternateScreen(on);
        break;
    case 1048: // save or restore the cursor
        if (on)
            saveCursor();
        else
            restoreCursor();
        break;
    case 1049: // alternate screen with the cursor saved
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
    case 2004: // bracketed paste
        state.input.bracketedPaste = on;
        break;
    case 2026: // synchronized output
        state.synchronizedOutput = on;
        break;
    default:
        break;
    }
}

int TerminalEngine::modeReport(int mode, bool dec) const {
    if (!dec) {
        switch (mode) {
        case 4:
            return report(state.insertMode);
        case 20:
            return report(state.input.newline);
        // As xterm answers: the keyboard never locks (KAM), controls are never shown (CRM),
        // nothing is echoed locally (SRM), and the rest of ECMA-48's modes are fixed.
        case 2:
        case 3:
            return Reset;
        case 12:
            return Set;
        case 1:
        case 5:
        case 7:
        case 10:
        case 11:
        case 13:
        case 14:
        case 15:
        case 16:
        case 17:
        case 18:
        case 19:
            return AlwaysReset;
        default:
            return NotRecognized;
        }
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
    case 45:
        return report(state.reverseWrap);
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
    case 1045:
        return report(state.reverseWrapExtended);
    case 1048:
        return Set; // as xterm reports it
    case 2004:
        return report(input.bracketedPaste);
    case 2026:
        return report(state.synchronizedOutput);
    // Always ANSI, never VT52 (DECANM).
    case 2:
        return AlwaysSet;
    // What Kelvo never does: 132 columns (DECCOLM, and xterm's switch allowing it), smooth
    // scrolling (DECSCLM), key repeat of its own (DECARM, as xterm answers), printing (DECPFF,
    // DECPEX), the margin bell, logging, Backspace sending BS (DECBKM), highlight mouse
    // tracking, mouse positions in pixels and Meta setting the eighth bit.
    case 3:
    case 4:
    case 8:
    case 18:
    case 19:
    case 40:
    case 44:
    case 46:
    case 67:
    case 1001:
    case 1016:
    case 1034:
        return AlwaysReset;
    default:
        return NotRecognized;
    }
}

void TerminalEngine::saveModes(const TerminalParameters& parameters) {
    std::vector<std::pair<int, bool>>& saved = state.savedModes;
    for (int i = 0; i < parameters.count; ++i) {
        const int mode = parameters.values[i];
        if (parameters.subParameter[i])
            continue;
        const int value = modeReport(mode, true);
        if (value != Set && value != Reset)
            continue;
        const auto known = std::find_if(saved.begin(), saved.end(),
                                        [&](const auto& entry) { return entry.first == mode; });
        if (known != saved.end())
            known->second = value == Set;
        else
            saved.emplace_back(mode, value == Set);
    }
}

void TerminalEngine::restoreModes(const TerminalParameters& parameters) {
    // A mode never saved stays as it is.
    const std::vector<std::pair<int, bool>>& saved = state.savedModes;
    for (int i = 0; i < parameters.count; ++i) {
        const int mode = parameters.values[i];
        if (parameters.subParameter[i])
            continue;
        const auto known = std::find_if(saved.begin(), saved.end(),
                                        [&](const auto& entry) { return entry.first == mode; });
        if (known != saved.end())
            setMode(mode, true, known->second);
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
    state.reverseWrap = false;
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
