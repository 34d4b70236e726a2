#include "TerminalInput.h"

#include <QStringBuilder>

namespace {

constexpr char escape = '\x1b';

TerminalModifiers known(TerminalModifiers modifiers) {
    return modifiers &
           (TerminalModifier::Shift | TerminalModifier::Alt | TerminalModifier::Control);
}

// xterm's modifier parameter: 1 plus Shift 1, Alt 2, Control 4.
QByteArray modifierParameter(TerminalModifiers modifiers) {
    return QByteArray::number(1 + known(modifiers));
}

bool isScalarValue(char32_t c) {
    return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
}

void appendUtf8(QByteArray& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// Cursor keys, Home/End and F1..F4: SS3 or CSI plus a final letter; CSI 1;m with modifiers.
QByteArray letterKey(char final, TerminalModifiers modifiers, bool singleShift) {
    if (known(modifiers) != 0)
        return QByteArrayLiteral("\x1b[1;") + modifierParameter(modifiers) + final;
    return QByteArray(singleShift ? "\x1bO" : "\x1b[") + final;
}

// Editing keys and F5..F20: CSI n ~, CSI n;m ~ with modifiers.
QByteArray tildeKey(int number, TerminalModifiers modifiers) {
    QByteArray out = QByteArrayLiteral("\x1b[") + QByteArray::number(number);
    if (known(modifiers) != 0)
        out += ';' + modifierParameter(modifiers);
    return out + '~';
}

// Alt as Meta: ESC before what the key or character sends.
QByteArray metaPrefix(TerminalModifiers modifiers) {
    return modifiers & TerminalModifier::Alt ? QByteArray(1, escape) : QByteArray();
}

QByteArray enter(TerminalModifiers modifiers, const TerminalInputModes& modes) {
    return metaPrefix(modifiers) + (modes.newline ? "\r\n" : "\r");
}

// The keypad sends its character in numeric mode, whatever the modifiers (as xterm does), and
// SS3 with xterm's modifier digit before the final letter in application mode.
QByteArray keypadKey(char character, char final, TerminalModifiers modifiers,
                     const TerminalInputModes& modes) {
    if (!modes.applicationKeypad)
        return character == '\r' ? enter(TerminalModifier::None, modes) : QByteArray(1, character);
    QByteArray out = "\x1bO";
    if (known(modifiers) != 0)
        out += modifierParameter(modifiers);
    return out + final;
}

// Keys whose plain form is one control character.
QByteArray controlKey(char control, TerminalModifiers modifiers) {
    return metaPrefix(modifiers) + control;
}

// xterm's Control mapping of the character already shifted by the keyboard.
char32_t withControl(char32_t c) {
    if (c == ' ' || c == '2')
        return 0x00;
    if (c >= '3' && c <= '7')
        return c - '3' + 0x1B;
    if (c == '8' || c == '?')
        return 0x7F;
    if (c == '/')
        return 0x1F;
    if (c >= '@' && c <= '~')
        return c & 0x1F;
    return c;
}

// Of the controls only TAB (and CR, for line ends) may go inside the bracket. Without ESC or
// its C1 twin CSI no part of the text can read as the end marker, however it is split or
// nested, so one pass is enough where removing markers would have to repeat until none re-forms.
bool passesBracket(char32_t c) {
    const bool control = c < 0x20 || (c >= 0x7F && c <= 0x9F);
    return !control || c == '\t';
}

// The next code point of `text` at `i` (advanced past it); a lone surrogate reads as U+FFFD.
char32_t nextCodePoint(QStringView text, qsizetype& i) {
    const QChar first = text[i++];
    if (first.isHighSurrogate() && i < text.size() && text[i].isLowSurrogate())
        return QChar::surrogateToUcs4(first, text[i++]);
    if (first.isSurrogate())
        return QChar::ReplacementCharacter;
    return first.unicode();
}

int mouseModifierBits(TerminalModifiers modifiers) {
    return (modifiers & TerminalModifier::Shift ? 4 : 0) |
           (modifiers & TerminalModifier::Alt ? 8 : 0) |
           (modifiers & TerminalModifier::Control ? 16 : 0);
}

bool isPointerButton(int button) {
    return button >= 0 && button <= 2;
}

bool isWheel(int button) {
    return button >= 4 && button <= 7;
}

// Whether the tracking mode reports this event at all. The wheel has presses only.
bool isReported(const TerminalMouseEvent& event, MouseTracking tracking) {
    switch (event.action) {
    case MouseAction::Press:
        return isPointerButton(event.button) ||
               (isWheel(event.button) && tracking != MouseTracking::X10);
    case MouseAction::Release:
        return isPointerButton(event.button) && tracking != MouseTracking::X10;
    case MouseAction::Motion:
        if (isPointerButton(event.button))
            return tracking == MouseTracking::Drag || tracking == MouseTracking::Move;
        return event.button == 3 && tracking == MouseTracking::Move;
    }
    return false;
}

// xterm's button number: buttons 0..3 as they are, the wheel from 64; motion adds 32.
int buttonCode(const TerminalMouseEvent& event, const TerminalInputModes& modes) {
    int code = isWheel(event.button) ? 64 + event.button - 4 : event.button;
    // Only SGR tells which button was released.
    if (event.action == MouseAction::Release && modes.mouseEncoding != MouseEncoding::Sgr)
        code = 3;
    if (event.action == MouseAction::Motion)
        code += 32;
    if (modes.mouseTracking != MouseTracking::X10)
        code += mouseModifierBits(event.modifiers);
    return code;
}

} // namespace

namespace TerminalInput {

QByteArray key(TerminalKey key, TerminalModifiers modifiers, const TerminalInputModes& modes) {
    const bool cursorSingleShift = modes.applicationCursor;
    switch (key) {
    case TerminalKey::Enter:
        return enter(modifiers, modes);
    case TerminalKey::Tab:
        // xterm sends back-tab for Shift+Tab whatever the other modifiers are.
        if (modifiers & TerminalModifier::Shift)
            return QByteArrayLiteral("\x1b[Z");
        return controlKey('\t', modifiers);
    case TerminalKey::Backspace:
        return controlKey(modifiers & TerminalModifier::Control ? '\b' : '\x7f', modifiers);
    case TerminalKey::Escape:
        return controlKey(escape, modifiers);
    case TerminalKey::Up:
        return letterKey('A', modifiers, cursorSingleShift);
    case TerminalKey::Down:
        return letterKey('B', modifiers, cursorSingleShift);
    case TerminalKey::Right:
        return letterKey('C', modifiers, cursorSingleShift);
    case TerminalKey::Left:
        return letterKey('D', modifiers, cursorSingleShift);
    case TerminalKey::Home:
        return letterKey('H', modifiers, cursorSingleShift);
    case TerminalKey::End:
        return letterKey('F', modifiers, cursorSingleShift);
    case TerminalKey::Insert:
        return tildeKey(2, modifiers);
    case TerminalKey::Delete:
        return tildeKey(3, modifiers);
    case TerminalKey::PageUp:
        return tildeKey(5, modifiers);
    case TerminalKey::PageDown:
        return tildeKey(6, modifiers);
    case TerminalKey::F1:
    case TerminalKey::F2:
    case TerminalKey::F3:
    case TerminalKey::F4:
        return letterKey("PQRS"[int(key) - int(TerminalKey::F1)], modifiers, true);
    case TerminalKey::F5:
    case TerminalKey::F6:
    case TerminalKey::F7:
    case TerminalKey::F8:
    case TerminalKey::F9:
    case TerminalKey::F10:
    case TerminalKey::F11:
    case TerminalKey::F12:
    case TerminalKey::F13:
    case TerminalKey::F14:
    case TerminalKey::F15:
    case TerminalKey::F16:
    case TerminalKey::F17:
    case TerminalKey::F18:
    case TerminalKey::F19:
    case TerminalKey::F20: {
        // The VT220's numbers, with its gaps.
        static constexpr int numbers[] = {15, 17, 18, 19, 20, 21, 23, 24,
                                          25, 26, 28, 29, 31, 32, 33, 34};
        return tildeKey(numbers[int(key) - int(TerminalKey::F5)], modifiers);
    }
    case TerminalKey::Keypad0:
    case TerminalKey::Keypad1:
    case TerminalKey::Keypad2:
    case TerminalKey::Keypad3:
    case TerminalKey::Keypad4:
    case TerminalKey::Keypad5:
    case TerminalKey::Keypad6:
    case TerminalKey::Keypad7:
    case TerminalKey::Keypad8:
    case TerminalKey::Keypad9: {
        const int digit = int(key) - int(TerminalKey::Keypad0);
        return keypadKey(char('0' + digit), char('p' + digit), modifiers, modes);
    }
    case TerminalKey::KeypadDecimal:
        return keypadKey('.', 'n', modifiers, modes);
    case TerminalKey::KeypadPlus:
        return keypadKey('+', 'k', modifiers, modes);
    case TerminalKey::KeypadMinus:
        return keypadKey('-', 'm', modifiers, modes);
    case TerminalKey::KeypadMultiply:
        return keypadKey('*', 'j', modifiers, modes);
    case TerminalKey::KeypadDivide:
        return keypadKey('/', 'o', modifiers, modes);
    case TerminalKey::KeypadEnter:
        return keypadKey('\r', 'M', modifiers, modes);
    }
    return {};
}

QByteArray character(char32_t character, TerminalModifiers modifiers,
                     const TerminalInputModes& /*modes*/) {
    if (!isScalarValue(character))
        return {};
    QByteArray out = metaPrefix(modifiers);
    appendUtf8(out, modifiers & TerminalModifier::Control ? withControl(character) : character);
    return out;
}

QByteArray paste(QStringView text, const TerminalInputModes& modes) {
    static constexpr char bracketStart[] = "\x1b[200~";
    static constexpr char bracketEnd[] = "\x1b[201~";
    if (text.isEmpty())
        return {};
    QByteArray out;
    out.reserve(text.size() + qsizetype(sizeof bracketStart + sizeof bracketEnd));
    if (modes.bracketedPaste)
        out += bracketStart;
    for (qsizetype i = 0; i < text.size();) {
        const char32_t c = nextCodePoint(text, i);
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i < text.size() && text[i] == u'\n')
                ++i;
            out += '\r';
        } else if (!modes.bracketedPaste || passesBracket(c)) {
            appendUtf8(out, c);
        }
    }
    if (modes.bracketedPaste)
        out += bracketEnd;
    return out;
}

QByteArray mouse(const TerminalMouseEvent& event, const TerminalInputModes& modes) {
    if (modes.mouseTracking == MouseTracking::None || event.row < 0 || event.column < 0 ||
        !isReported(event, modes.mouseTracking))
        return {};
    const int code = buttonCode(event, modes);
    const qint64 x = qint64(event.column) + 1;
    const qint64 y = qint64(event.row) + 1;
    switch (modes.mouseEncoding) {
    case MouseEncoding::Default:
        if (x > 223 || y > 223)
            return {};
        return QByteArray("\x1b[M") + char(32 + code) + char(32 + x) + char(32 + y);
    case MouseEncoding::Utf8: {
        if (x > 2015 || y > 2015)
            return {};
        QByteArray out = "\x1b[M";
        appendUtf8(out, char32_t(32 + code));
        appendUtf8(out, char32_t(32 + x));
        appendUtf8(out, char32_t(32 + y));
        return out;
    }
    case MouseEncoding::Sgr:
        return QByteArrayLiteral("\x1b[<") + QByteArray::number(code) + ';' +
               QByteArray::number(x) + ';' + QByteArray::number(y) +
               (event.action == MouseAction::Release ? 'm' : 'M');
    case MouseEncoding::Urxvt:
        return QByteArrayLiteral("\x1b[") + QByteArray::number(32 + code) + ';' +
               QByteArray::number(x) + ';' + QByteArray::number(y) + 'M';
    }
    return {};
}

QByteArray focus(bool focused, const TerminalInputModes& modes) {
    if (!modes.focusEvents)
        return {};
    return focused ? QByteArrayLiteral("\x1b[I") : QByteArrayLiteral("\x1b[O");
}

} // namespace TerminalInput
