/*
 * Turns a Qt key press into calls on the emulator's encoder. sendKeyPress tries named keys first,
 * and with the keypad modifier a keypad key takes their place; those go out through sendKey with
 * Shift, Control and Alt. Otherwise Ctrl with a key code of the ASCII range goes out through
 * sendCharacter as that key's character with Control, and anything else sends the event's text
 * character by character, with Alt alone.
 */
#include "TerminalKeys.h"

#include "Terminal/TerminalEmulator.h"

#include <QKeyEvent>
#include <optional>

namespace {

// Enter and Return are one key, as are Tab and Backtab; Backtab gets its Shift in sendKeyPress.
std::optional<TerminalKey> specialKey(int key) {
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return TerminalKey::Enter;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return TerminalKey::Tab;
    case Qt::Key_Backspace:
        return TerminalKey::Backspace;
    case Qt::Key_Escape:
        return TerminalKey::Escape;
    case Qt::Key_Up:
        return TerminalKey::Up;
    case Qt::Key_Down:
        return TerminalKey::Down;
    case Qt::Key_Left:
        return TerminalKey::Left;
    case Qt::Key_Right:
        return TerminalKey::Right;
    case Qt::Key_Insert:
        return TerminalKey::Insert;
    case Qt::Key_Delete:
        return TerminalKey::Delete;
    case Qt::Key_Home:
        return TerminalKey::Home;
    case Qt::Key_End:
        return TerminalKey::End;
    case Qt::Key_PageUp:
        return TerminalKey::PageUp;
    case Qt::Key_PageDown:
        return TerminalKey::PageDown;
    default:
        // F keys map by offset, so TerminalKey's F1 to F20 must be consecutive: Key_F5 gives F1 +
        // 4.
        if (key >= Qt::Key_F1 && key <= Qt::Key_F20)
            return TerminalKey(int(TerminalKey::F1) + key - Qt::Key_F1);
        return std::nullopt;
    }
}

// The keypad's own keys, which application keypad mode sets apart from the main keyboard.
std::optional<TerminalKey> keypadKey(int key) {
    // Digits map by offset too, so TerminalKey's Keypad0 to Keypad9 must be consecutive.
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return TerminalKey(int(TerminalKey::Keypad0) + key - Qt::Key_0);
    switch (key) {
    case Qt::Key_Period:
    case Qt::Key_Comma:
        return TerminalKey::KeypadDecimal;
    case Qt::Key_Plus:
        return TerminalKey::KeypadPlus;
    case Qt::Key_Minus:
        return TerminalKey::KeypadMinus;
    case Qt::Key_Asterisk:
        return TerminalKey::KeypadMultiply;
    case Qt::Key_Slash:
        return TerminalKey::KeypadDivide;
    case Qt::Key_Enter:
        return TerminalKey::KeypadEnter;
    default:
        return std::nullopt;
    }
}

} // namespace

bool sendKeyPress(TerminalEmulator& emulator, const QKeyEvent& event) {
    const Qt::KeyboardModifiers qtModifiers = event.modifiers();
    const bool control = qtModifiers & Qt::ControlModifier;
    const TerminalModifiers alt =
        qtModifiers & Qt::AltModifier ? TerminalModifier::Alt : TerminalModifier::None;
    const int key = event.key();

    std::optional<TerminalKey> special = specialKey(key);
    // With the keypad modifier, a keypad key wins over a named one: Enter becomes KeypadEnter, and
    // digits and operators, which specialKey leaves out, become keypad keys.
    if (qtModifiers & Qt::KeypadModifier) {
        if (const std::optional<TerminalKey> keypad = keypadKey(key))
            special = keypad;
    }
    if (special) {
        TerminalModifiers modifiers = alt;
        // Backtab is Shift+Tab, so Shift comes from the key itself, whatever the modifiers report.
        if ((qtModifiers & Qt::ShiftModifier) || key == Qt::Key_Backtab)
            modifiers |= TerminalModifier::Shift;
        if (control)
            modifiers |= TerminalModifier::Control;
        emulator.sendKey(*special, modifiers);
        return true;
    }

    // Ctrl with a key of the ASCII range: the encoder turns it into its control character
    // where xterm has one, and sends the key's own character otherwise.
    if (control && key >= 0x20 && key <= 0x7E) {
        // Qt's letter key codes are the upper-case ASCII letters, and adding 0x20 gives lower
        // case, so Ctrl+A goes out as 'a' (0x61) with Control, and Shift is not passed here.
        const auto character = char32_t(key >= Qt::Key_A && key <= Qt::Key_Z ? key + 0x20 : key);
        emulator.sendCharacter(character, alt | TerminalModifier::Control);
        return true;
    }
    const QString text = event.text();
    bool sent = false;
    for (const char32_t c : text.toUcs4()) {
        // Under Ctrl, control characters in the text (below 0x20, and 0x7F) are skipped; a text of
        // nothing else sends nothing and returns false.
        if (control && (c < 0x20 || c == 0x7F))
            continue;
        emulator.sendCharacter(c, alt);
        sent = true;
    }
    return sent;
}
