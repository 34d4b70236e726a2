/*
 * Turns a Qt key press into what the terminal emulator is sent. Named keys such as arrows, editing
 * keys and F1 to F35 go through specialKey and are sent as libvterm keys. Ctrl with a letter or
 * one of a few digits and punctuation keys sends the matching control character. Everything else
 * sends the event's text one code point at a time. Alt reaches every send as a modifier, while
 * Shift and Ctrl reach only named keys other than Return, Backspace and Escape. The result says
 * whether anything was sent.
 */
#include "TerminalKeys.h"

#include "platform/terminal/TerminalEmulator.h"

#include <QKeyEvent>
#include <optional>

namespace {

// Return and keypad Enter both become Enter. Tab and Backtab both become Tab, and the caller adds
// Shift for Backtab. Keys with no named counterpart give nullopt.
std::optional<VTermKey> specialKey(int key) {
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VTERM_KEY_ENTER;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return VTERM_KEY_TAB;
    case Qt::Key_Backspace:
        return VTERM_KEY_BACKSPACE;
    case Qt::Key_Escape:
        return VTERM_KEY_ESCAPE;
    case Qt::Key_Up:
        return VTERM_KEY_UP;
    case Qt::Key_Down:
        return VTERM_KEY_DOWN;
    case Qt::Key_Left:
        return VTERM_KEY_LEFT;
    case Qt::Key_Right:
        return VTERM_KEY_RIGHT;
    case Qt::Key_Insert:
        return VTERM_KEY_INS;
    case Qt::Key_Delete:
        return VTERM_KEY_DEL;
    case Qt::Key_Home:
        return VTERM_KEY_HOME;
    case Qt::Key_End:
        return VTERM_KEY_END;
    case Qt::Key_PageUp:
        return VTERM_KEY_PAGEUP;
    case Qt::Key_PageDown:
        return VTERM_KEY_PAGEDOWN;
    default:
        // Function keys are numbered from 1, so Qt::Key_F5 gives VTERM_KEY_FUNCTION(5).
        if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
            return VTermKey(VTERM_KEY_FUNCTION(key - Qt::Key_F1 + 1));
        return std::nullopt;
    }
}

// The control character xterm sends for Ctrl with this key, if any.
std::optional<char32_t> controlCharacter(int key) {
    // Qt's letter keys are contiguous, so Ctrl+A gives 0x01 and Ctrl+Z gives 0x1A.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return char32_t(key - Qt::Key_A + 1);
    // Each digit shares its code with the punctuation in its case. For example, Ctrl+3 and Ctrl+[
    // both give 0x1B.
    switch (key) {
    case Qt::Key_Space:
    case Qt::Key_2:
    case Qt::Key_At:
        return 0x00;
    case Qt::Key_3:
    case Qt::Key_BracketLeft:
        return 0x1B;
    case Qt::Key_4:
    case Qt::Key_Backslash:
        return 0x1C;
    case Qt::Key_5:
    case Qt::Key_BracketRight:
        return 0x1D;
    case Qt::Key_6:
    case Qt::Key_AsciiCircum:
        return 0x1E;
    case Qt::Key_7:
    case Qt::Key_Slash:
    case Qt::Key_Underscore:
        return 0x1F;
    case Qt::Key_8:
    case Qt::Key_Question:
        return 0x7F;
    default:
        return std::nullopt;
    }
}

} // namespace

bool sendKeyPress(TerminalEmulator& emulator, const QKeyEvent& event) {
    const Qt::KeyboardModifiers qtModifiers = event.modifiers();
    const bool shift = qtModifiers & Qt::ShiftModifier;
    const bool control = qtModifiers & Qt::ControlModifier;
    const bool alt = qtModifiers & Qt::AltModifier;
    // Alt is the only modifier kept for keys whose Shift and Ctrl forms send the same thing; it
    // reaches every send below.
    const auto altOnly = alt ? VTERM_MOD_ALT : VTERM_MOD_NONE;
    const int key = event.key();

    // A named key is finished here in every branch and never falls through to the text.
    if (const std::optional<VTermKey> special = specialKey(key)) {
        // Ctrl+Backspace goes out as the character 0x08 rather than the Backspace key, with Ctrl
        // itself dropped.
        if (*special == VTERM_KEY_BACKSPACE && control) {
            emulator.sendCharacter(0x08, altOnly);
            return true;
        }
        // Return, Backspace and Escape send the same with Shift or Ctrl, as in xterm.
        if (*special == VTERM_KEY_ENTER || *special == VTERM_KEY_BACKSPACE ||
            *special == VTERM_KEY_ESCAPE) {
            emulator.sendKey(*special, altOnly);
            return true;
        }
        // The remaining named keys carry all three modifiers.
        int modifiers = altOnly;
        // Backtab always counts as Shift+Tab, whether or not Shift is reported with it.
        if (shift || key == Qt::Key_Backtab)
            modifiers |= VTERM_MOD_SHIFT;
        if (control)
            modifiers |= VTERM_MOD_CTRL;
        emulator.sendKey(*special, VTermModifier(modifiers));
        return true;
    }

    // A Ctrl combination with no entry in controlCharacter falls through and sends the event's
    // text.
    if (control) {
        if (const std::optional<char32_t> c = controlCharacter(key)) {
            emulator.sendCharacter(*c, altOnly);
            return true;
        }
    }
    // toUcs4 turns a surrogate pair into one code point, so a character beyond the BMP is sent
    // whole.
    const QString text = event.text();
    bool sent = false;
    for (const char32_t c : text.toUcs4()) {
        // Ctrl with a key that has no control character sends the key's own character.
        if (control && (c < 0x20 || c == 0x7F))
            continue;
        emulator.sendCharacter(c, altOnly);
        sent = true;
    }
    // False when the text was empty, or held only control characters that were dropped under Ctrl.
    return sent;
}
