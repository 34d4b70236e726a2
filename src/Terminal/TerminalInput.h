// Kelvo's own encoding of the user's input for the program in the terminal, as xterm sends it:
// keys, characters with modifiers, pasted text, mouse reports and focus reports.
//
// Pure functions of the input and of the modes the program has set; QtCore only.
#pragma once

#include <QByteArray>
#include <QStringView>

enum class TerminalKey : quint8 {
    Enter,
    Tab,
    Backspace,
    Escape,
    Up,
    Down,
    Left,
    Right,
    Insert,
    Delete,
    Home,
    End,
    PageUp,
    PageDown,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    F13,
    F14,
    F15,
    F16,
    F17,
    F18,
    F19,
    F20,
    Keypad0,
    Keypad1,
    Keypad2,
    Keypad3,
    Keypad4,
    Keypad5,
    Keypad6,
    Keypad7,
    Keypad8,
    Keypad9,
    KeypadDecimal,
    KeypadPlus,
    KeypadMinus,
    KeypadMultiply,
    KeypadDivide,
    KeypadEnter,
};

namespace TerminalModifier {
enum : quint8 { None = 0, Shift = 1, Alt = 2, Control = 4 };
}
using TerminalModifiers = quint8;

enum class MouseTracking : quint8 {
    None,
    X10 /* 9 */,
    Click /* 1000 */,
    Drag /* 1002 */,
    Move /* 1003 */
};
enum class MouseEncoding : quint8 { Default, Utf8 /* 1005 */, Sgr /* 1006 */, Urxvt /* 1015 */ };

// The modes, set by the program, that change what input sends.
struct TerminalInputModes {
    bool applicationCursor = false; // DECCKM
    bool applicationKeypad = false; // DECKPAM / DECKPNM
    bool newline = false;           // LNM: Enter sends CR LF
    bool bracketedPaste = false;    // 2004
    bool focusEvents = false;       // 1004
    MouseTracking mouseTracking = MouseTracking::None;
    MouseEncoding mouseEncoding = MouseEncoding::Default;
};

enum class MouseAction : quint8 { Press, Release, Motion };

struct TerminalMouseEvent {
    MouseAction action = MouseAction::Press;
    // 0 left, 1 middle, 2 right, 3 none (motion with no button held), 4/5 wheel up/down,
    // 6/7 wheel left/right. For Motion: the button held, or 3.
    int button = 0;
    int row = 0;    // from 0
    int column = 0; // from 0
    TerminalModifiers modifiers = TerminalModifier::None;
};

namespace TerminalInput {
// Empty when the key sends nothing. The keypad keys send their characters in numeric mode and
// SS3 codes in application keypad mode; xterm by default keeps NumLock's digits and '.' as
// characters in either mode, which a caller gets by sending those through character().
QByteArray key(TerminalKey key, TerminalModifiers modifiers, const TerminalInputModes& modes);
// A character typed with modifiers: Control maps to the C0 control where xterm does, Alt
// prefixes ESC; UTF-8 otherwise.
QByteArray character(char32_t character, TerminalModifiers modifiers,
                     const TerminalInputModes& modes);
// Line ends become CR; bracketed when the program asked for it, and the text can never end the
// bracket early: inside it, controls other than TAB and CR are dropped. Empty text sends nothing.
QByteArray paste(QStringView text, const TerminalInputModes& modes);
// Empty when the modes do not report this event (or the position cannot be encoded).
QByteArray mouse(const TerminalMouseEvent& event, const TerminalInputModes& modes);
// Empty unless focus events were asked for.
QByteArray focus(bool focused, const TerminalInputModes& modes);
} // namespace TerminalInput
