/*
 * Drives TerminalInput's static encoders (key, character, paste, mouse and focus) through Qt
 * Test's data-driven slots and checks the exact bytes each one returns. Each test slot has a
 * matching _data slot that Qt Test runs first to build a table of named rows. The test slot then
 * runs once per row, fetching the columns by name and type with QFETCH and comparing with
 * QCOMPARE. Key and character expectations live in the static tables xtermKeys and
 * xtermCharacters, which the _data slots copy row by row, while paste, mouse and focus rows are
 * written inline. The helpers keyModes and mouseModes build the TerminalInputModes each call
 * receives, setting only the fields a test is about.
 */
#include "KelvoTest.h"

#include "Terminal/TerminalInput.h"

namespace {

// One-letter aliases keep the tables narrow; they are combined with |, so C | A | S is control,
// alt and shift together.
constexpr TerminalModifiers None = TerminalModifier::None;
constexpr TerminalModifiers S = TerminalModifier::Shift;
constexpr TerminalModifiers A = TerminalModifier::Alt;
constexpr TerminalModifiers C = TerminalModifier::Control;

// Bit flags for the modes column of KeyCase; they are ORed into a plain int (for example
// ApplicationKeypad | Newline is 6) and turned back into a TerminalInputModes by keyModes.
enum ModeFlag { Normal = 0, ApplicationCursor = 1, ApplicationKeypad = 2, Newline = 4 };

// Sets each key-mode field from one bit of flags and leaves every other field as a
// default-constructed TerminalInputModes has it; with flags 6, applicationCursor is set from a
// zero mask while applicationKeypad and newline are set from the nonzero masks 2 and 4.
TerminalInputModes keyModes(int flags) {
    TerminalInputModes modes;
    modes.applicationCursor = flags & ApplicationCursor;
    modes.applicationKeypad = flags & ApplicationKeypad;
    modes.newline = flags & Newline;
    return modes;
}

// One row of the key table: name becomes the Qt Test row name, and modes holds ModeFlag bits as an
// int so that ORed combinations, which are ints in C++, fit without casts.
struct KeyCase {
    const char* name;
    TerminalKey key;
    TerminalModifiers modifiers;
    int modes;
    // Read through QByteArray(const char*), which stops at the first NUL, so an expected key
    // output can hold no NUL byte; an empty string stands for no output at all.
    const char* expected;
};

// What the Debian xterm sends (modifyCursorKeys and modifyFunctionKeys at 2, Alt as ESC prefix),
// recorded from the binary key by key.
const KeyCase xtermKeys[] = {
    {"Up", TerminalKey::Up, None, Normal, "\x1b[A"},
    {"shift+Up", TerminalKey::Up, S, Normal, "\x1b[1;2A"},
    {"alt+Up", TerminalKey::Up, A, Normal, "\x1b[1;3A"},
    {"ctrl+Up", TerminalKey::Up, C, Normal, "\x1b[1;5A"},
    {"ctrl+shift+Up", TerminalKey::Up, C | S, Normal, "\x1b[1;6A"},
    {"ctrl+alt+Up", TerminalKey::Up, C | A, Normal, "\x1b[1;7A"},
    {"alt+shift+Up", TerminalKey::Up, A | S, Normal, "\x1b[1;4A"},
    {"ctrl+alt+shift+Up", TerminalKey::Up, C | A | S, Normal, "\x1b[1;8A"},
    {"Down", TerminalKey::Down, None, Normal, "\x1b[B"},
    {"ctrl+Down", TerminalKey::Down, C, Normal, "\x1b[1;5B"},
    {"Right", TerminalKey::Right, None, Normal, "\x1b[C"},
    {"ctrl+Right", TerminalKey::Right, C, Normal, "\x1b[1;5C"},
    {"Left", TerminalKey::Left, None, Normal, "\x1b[D"},
    {"ctrl+Left", TerminalKey::Left, C, Normal, "\x1b[1;5D"},
    {"Home", TerminalKey::Home, None, Normal, "\x1b[H"},
    {"shift+Home", TerminalKey::Home, S, Normal, "\x1b[1;2H"},
    {"alt+Home", TerminalKey::Home, A, Normal, "\x1b[1;3H"},
    {"ctrl+Home", TerminalKey::Home, C, Normal, "\x1b[1;5H"},
    {"ctrl+shift+Home", TerminalKey::Home, C | S, Normal, "\x1b[1;6H"},
    {"ctrl+alt+Home", TerminalKey::Home, C | A, Normal, "\x1b[1;7H"},
    {"alt+shift+Home", TerminalKey::Home, A | S, Normal, "\x1b[1;4H"},
    {"ctrl+alt+shift+Home", TerminalKey::Home, C | A | S, Normal, "\x1b[1;8H"},
    {"End", TerminalKey::End, None, Normal, "\x1b[F"},
    {"ctrl+End", TerminalKey::End, C, Normal, "\x1b[1;5F"},
    {"Insert", TerminalKey::Insert, None, Normal, "\x1b[2~"},
    {"ctrl+Insert", TerminalKey::Insert, C, Normal, "\x1b[2;5~"},
    {"Delete", TerminalKey::Delete, None, Normal, "\x1b[3~"},
    {"shift+Delete", TerminalKey::Delete, S, Normal, "\x1b[3;2~"},
    {"alt+Delete", TerminalKey::Delete, A, Normal, "\x1b[3;3~"},
    {"ctrl+Delete", TerminalKey::Delete, C, Normal, "\x1b[3;5~"},
    {"ctrl+shift+Delete", TerminalKey::Delete, C | S, Normal, "\x1b[3;6~"},
    {"ctrl+alt+Delete", TerminalKey::Delete, C | A, Normal, "\x1b[3;7~"},
    {"alt+shift+Delete", TerminalKey::Delete, A | S, Normal, "\x1b[3;4~"},
    {"ctrl+alt+shift+Delete", TerminalKey::Delete, C | A | S, Normal, "\x1b[3;8~"},
    {"PageUp", TerminalKey::PageUp, None, Normal, "\x1b[5~"},
    {"ctrl+PageUp", TerminalKey::PageUp, C, Normal, "\x1b[5;5~"},
    {"PageDown", TerminalKey::PageDown, None, Normal, "\x1b[6~"},
    {"ctrl+PageDown", TerminalKey::PageDown, C, Normal, "\x1b[6;5~"},
    {"F1", TerminalKey::F1, None, Normal, "\x1bOP"},
    {"shift+F1", TerminalKey::F1, S, Normal, "\x1b[1;2P"},
    {"alt+F1", TerminalKey::F1, A, Normal, "\x1b[1;3P"},
    {"ctrl+F1", TerminalKey::F1, C, Normal, "\x1b[1;5P"},
    {"ctrl+shift+F1", TerminalKey::F1, C | S, Normal, "\x1b[1;6P"},
    {"alt+shift+F1", TerminalKey::F1, A | S, Normal, "\x1b[1;4P"},
    {"ctrl+alt+shift+F1", TerminalKey::F1, C | A | S, Normal, "\x1b[1;8P"},
    {"F2", TerminalKey::F2, None, Normal, "\x1bOQ"},
    {"ctrl+F2", TerminalKey::F2, C, Normal, "\x1b[1;5Q"},
    {"F3", TerminalKey::F3, None, Normal, "\x1bOR"},
    {"ctrl+F3", TerminalKey::F3, C, Normal, "\x1b[1;5R"},
    {"F4", TerminalKey::F4, None, Normal, "\x1bOS"},
    {"ctrl+F4", TerminalKey::F4, C, Normal, "\x1b[1;5S"},
    {"F5", TerminalKey::F5, None, Normal, "\x1b[15~"},
    {"shift+F5", TerminalKey::F5, S, Normal, "\x1b[15;2~"},
    {"alt+F5", TerminalKey::F5, A, Normal, "\x1b[15;3~"},
    {"ctrl+F5", TerminalKey::F5, C, Normal, "\x1b[15;5~"},
    {"ctrl+shift+F5", TerminalKey::F5, C | S, Normal, "\x1b[15;6~"},
    {"alt+shift+F5", TerminalKey::F5, A | S, Normal, "\x1b[15;4~"},
    {"ctrl+alt+shift+F5", TerminalKey::F5, C | A | S, Normal, "\x1b[15;8~"},
    {"F6", TerminalKey::F6, None, Normal, "\x1b[17~"},
    {"ctrl+F6", TerminalKey::F6, C, Normal, "\x1b[17;5~"},
    {"F7", TerminalKey::F7, None, Normal, "\x1b[18~"},
    {"ctrl+F7", TerminalKey::F7, C, Normal, "\x1b[18;5~"},
    {"F8", TerminalKey::F8, None, Normal, "\x1b[19~"},
    {"ctrl+F8", TerminalKey::F8, C, Normal, "\x1b[19;5~"},
    {"F9", TerminalKey::F9, None, Normal, "\x1b[20~"},
    {"ctrl+F9", TerminalKey::F9, C, Normal, "\x1b[20;5~"},
    {"F10", TerminalKey::F10, None, Normal, "\x1b[21~"},
    {"ctrl+F10", TerminalKey::F10, C, Normal, "\x1b[21;5~"},
    {"F11", TerminalKey::F11, None, Normal, "\x1b[23~"},
    {"ctrl+F11", TerminalKey::F11, C, Normal, "\x1b[23;5~"},
    {"F12", TerminalKey::F12, None, Normal, "\x1b[24~"},
    {"ctrl+F12", TerminalKey::F12, C, Normal, "\x1b[24;5~"},
    {"F13", TerminalKey::F13, None, Normal, "\x1b[25~"},
    {"ctrl+F13", TerminalKey::F13, C, Normal, "\x1b[25;5~"},
    {"F14", TerminalKey::F14, None, Normal, "\x1b[26~"},
    {"ctrl+F14", TerminalKey::F14, C, Normal, "\x1b[26;5~"},
    {"F15", TerminalKey::F15, None, Normal, "\x1b[28~"},
    {"ctrl+F15", TerminalKey::F15, C, Normal, "\x1b[28;5~"},
    {"F16", TerminalKey::F16, None, Normal, "\x1b[29~"},
    {"ctrl+F16", TerminalKey::F16, C, Normal, "\x1b[29;5~"},
    {"F17", TerminalKey::F17, None, Normal, "\x1b[31~"},
    {"ctrl+F17", TerminalKey::F17, C, Normal, "\x1b[31;5~"},
    {"F18", TerminalKey::F18, None, Normal, "\x1b[32~"},
    {"ctrl+F18", TerminalKey::F18, C, Normal, "\x1b[32;5~"},
    {"F19", TerminalKey::F19, None, Normal, "\x1b[33~"},
    {"ctrl+F19", TerminalKey::F19, C, Normal, "\x1b[33;5~"},
    {"F20", TerminalKey::F20, None, Normal, "\x1b[34~"},
    {"shift+F20", TerminalKey::F20, S, Normal, "\x1b[34;2~"},
    {"alt+F20", TerminalKey::F20, A, Normal, "\x1b[34;3~"},
    {"ctrl+F20", TerminalKey::F20, C, Normal, "\x1b[34;5~"},
    {"ctrl+shift+F20", TerminalKey::F20, C | S, Normal, "\x1b[34;6~"},
    {"ctrl+alt+F20", TerminalKey::F20, C | A, Normal, "\x1b[34;7~"},
    {"alt+shift+F20", TerminalKey::F20, A | S, Normal, "\x1b[34;4~"},
    {"ctrl+alt+shift+F20", TerminalKey::F20, C | A | S, Normal, "\x1b[34;8~"},
    {"Enter", TerminalKey::Enter, None, Normal, "\r"},
    {"shift+Enter", TerminalKey::Enter, S, Normal, "\r"},
    {"ctrl+Enter", TerminalKey::Enter, C, Normal, "\r"},
    {"ctrl+shift+Enter", TerminalKey::Enter, C | S, Normal, "\r"},
    {"Tab", TerminalKey::Tab, None, Normal, "\t"},
    {"shift+Tab", TerminalKey::Tab, S, Normal, "\x1b[Z"},
    {"alt+Tab", TerminalKey::Tab, A, Normal, "\x1b\t"},
    {"ctrl+Tab", TerminalKey::Tab, C, Normal, "\t"},
    {"ctrl+shift+Tab", TerminalKey::Tab, C | S, Normal, "\x1b[Z"},
    {"ctrl+alt+Tab", TerminalKey::Tab, C | A, Normal, "\x1b\t"},
    {"alt+shift+Tab", TerminalKey::Tab, A | S, Normal, "\x1b[Z"},
    {"ctrl+alt+shift+Tab", TerminalKey::Tab, C | A | S, Normal, "\x1b[Z"},
    {"Escape", TerminalKey::Escape, None, Normal, "\x1b"},
    {"shift+Escape", TerminalKey::Escape, S, Normal, "\x1b"},
    {"alt+Escape", TerminalKey::Escape, A, Normal, "\x1b\x1b"},
    {"ctrl+Escape", TerminalKey::Escape, C, Normal, "\x1b"},
    {"ctrl+shift+Escape", TerminalKey::Escape, C | S, Normal, "\x1b"},
    {"ctrl+alt+Escape", TerminalKey::Escape, C | A, Normal, "\x1b\x1b"},
    {"alt+shift+Escape", TerminalKey::Escape, A | S, Normal, "\x1b\x1b"},
    {"ctrl+alt+shift+Escape", TerminalKey::Escape, C | A | S, Normal, "\x1b\x1b"},
    {"Backspace", TerminalKey::Backspace, None, Normal, "\x7f"},
    {"shift+Backspace", TerminalKey::Backspace, S, Normal, "\x7f"},
    {"alt+Backspace", TerminalKey::Backspace, A, Normal, "\x1b\x7f"},
    {"ctrl+Backspace", TerminalKey::Backspace, C, Normal, "\b"},
    {"ctrl+shift+Backspace", TerminalKey::Backspace, C | S, Normal, "\b"},
    {"ctrl+alt+Backspace", TerminalKey::Backspace, C | A, Normal, "\x1b\b"},
    {"alt+shift+Backspace", TerminalKey::Backspace, A | S, Normal, "\x1b\x7f"},
    {"ctrl+alt+shift+Backspace", TerminalKey::Backspace, C | A | S, Normal, "\x1b\b"},
    {"Up app-cursor", TerminalKey::Up, None, ApplicationCursor, "\x1bOA"},
    {"shift+Up app-cursor", TerminalKey::Up, S, ApplicationCursor, "\x1b[1;2A"},
    {"alt+Up app-cursor", TerminalKey::Up, A, ApplicationCursor, "\x1b[1;3A"},
    {"ctrl+Up app-cursor", TerminalKey::Up, C, ApplicationCursor, "\x1b[1;5A"},
    {"ctrl+shift+Up app-cursor", TerminalKey::Up, C | S, ApplicationCursor, "\x1b[1;6A"},
    {"ctrl+alt+Up app-cursor", TerminalKey::Up, C | A, ApplicationCursor, "\x1b[1;7A"},
    {"alt+shift+Up app-cursor", TerminalKey::Up, A | S, ApplicationCursor, "\x1b[1;4A"},
    {"ctrl+alt+shift+Up app-cursor", TerminalKey::Up, C | A | S, ApplicationCursor, "\x1b[1;8A"},
    {"Down app-cursor", TerminalKey::Down, None, ApplicationCursor, "\x1bOB"},
    {"ctrl+Down app-cursor", TerminalKey::Down, C, ApplicationCursor, "\x1b[1;5B"},
    {"Right app-cursor", TerminalKey::Right, None, ApplicationCursor, "\x1bOC"},
    {"ctrl+Right app-cursor", TerminalKey::Right, C, ApplicationCursor, "\x1b[1;5C"},
    {"Left app-cursor", TerminalKey::Left, None, ApplicationCursor, "\x1bOD"},
    {"ctrl+Left app-cursor", TerminalKey::Left, C, ApplicationCursor, "\x1b[1;5D"},
    {"Home app-cursor", TerminalKey::Home, None, ApplicationCursor, "\x1bOH"},
    {"shift+Home app-cursor", TerminalKey::Home, S, ApplicationCursor, "\x1b[1;2H"},
    {"alt+Home app-cursor", TerminalKey::Home, A, ApplicationCursor, "\x1b[1;3H"},
    {"ctrl+Home app-cursor", TerminalKey::Home, C, ApplicationCursor, "\x1b[1;5H"},
    {"ctrl+shift+Home app-cursor", TerminalKey::Home, C | S, ApplicationCursor, "\x1b[1;6H"},
    {"ctrl+alt+Home app-cursor", TerminalKey::Home, C | A, ApplicationCursor, "\x1b[1;7H"},
    {"alt+shift+Home app-cursor", TerminalKey::Home, A | S, ApplicationCursor, "\x1b[1;4H"},
    {"ctrl+alt+shift+Home app-cursor", TerminalKey::Home, C | A | S, ApplicationCursor,
     "\x1b[1;8H"},
    {"End app-cursor", TerminalKey::End, None, ApplicationCursor, "\x1bOF"},
    {"ctrl+End app-cursor", TerminalKey::End, C, ApplicationCursor, "\x1b[1;5F"},
    {"Insert app-cursor", TerminalKey::Insert, None, ApplicationCursor, "\x1b[2~"},
    {"ctrl+Insert app-cursor", TerminalKey::Insert, C, ApplicationCursor, "\x1b[2;5~"},
    {"F1 app-cursor", TerminalKey::F1, None, ApplicationCursor, "\x1bOP"},
    {"shift+F1 app-cursor", TerminalKey::F1, S, ApplicationCursor, "\x1b[1;2P"},
    {"alt+F1 app-cursor", TerminalKey::F1, A, ApplicationCursor, "\x1b[1;3P"},
    {"ctrl+F1 app-cursor", TerminalKey::F1, C, ApplicationCursor, "\x1b[1;5P"},
    {"ctrl+shift+F1 app-cursor", TerminalKey::F1, C | S, ApplicationCursor, "\x1b[1;6P"},
    {"alt+shift+F1 app-cursor", TerminalKey::F1, A | S, ApplicationCursor, "\x1b[1;4P"},
    {"ctrl+alt+shift+F1 app-cursor", TerminalKey::F1, C | A | S, ApplicationCursor, "\x1b[1;8P"},
    {"F5 app-cursor", TerminalKey::F5, None, ApplicationCursor, "\x1b[15~"},
    {"shift+F5 app-cursor", TerminalKey::F5, S, ApplicationCursor, "\x1b[15;2~"},
    {"alt+F5 app-cursor", TerminalKey::F5, A, ApplicationCursor, "\x1b[15;3~"},
    {"ctrl+F5 app-cursor", TerminalKey::F5, C, ApplicationCursor, "\x1b[15;5~"},
    {"ctrl+shift+F5 app-cursor", TerminalKey::F5, C | S, ApplicationCursor, "\x1b[15;6~"},
    {"alt+shift+F5 app-cursor", TerminalKey::F5, A | S, ApplicationCursor, "\x1b[15;4~"},
    {"ctrl+alt+shift+F5 app-cursor", TerminalKey::F5, C | A | S, ApplicationCursor, "\x1b[15;8~"},
    {"Enter newline", TerminalKey::Enter, None, Newline, "\r\n"},
    {"shift+Enter newline", TerminalKey::Enter, S, Newline, "\r\n"},
    {"ctrl+Enter newline", TerminalKey::Enter, C, Newline, "\r\n"},
    {"ctrl+shift+Enter newline", TerminalKey::Enter, C | S, Newline, "\r\n"},
    // xterm keeps these for itself (paste, scrolling, VT switch, full screen); the same rules hold.
    {"shift+Insert", TerminalKey::Insert, S, Normal, "\x1b[2;2~"},
    {"shift+PageUp", TerminalKey::PageUp, S, Normal, "\x1b[5;2~"},
    {"ctrl+alt+shift+PageDown", TerminalKey::PageDown, C | A | S, Normal, "\x1b[6;8~"},
    {"ctrl+alt+F1", TerminalKey::F1, C | A, Normal, "\x1b[1;7P"},
    {"ctrl+alt+F12", TerminalKey::F12, C | A, Normal, "\x1b[24;7~"},
    {"alt+Enter", TerminalKey::Enter, A, Normal, "\x1b\r"},
    {"ctrl+alt+shift+Enter", TerminalKey::Enter, C | A | S, Normal, "\x1b\r"},
    {"alt+Enter newline", TerminalKey::Enter, A, Newline, "\x1b\r\n"},
    // The keypad, numeric mode: its characters, whatever the modifiers.
    {"KP0", TerminalKey::Keypad0, None, Normal, "0"},
    {"KP9", TerminalKey::Keypad9, None, Normal, "9"},
    {"ctrl+KP0", TerminalKey::Keypad0, C, Normal, "0"},
    {"alt+KP5", TerminalKey::Keypad5, A, Normal, "5"},
    {"KP.", TerminalKey::KeypadDecimal, None, Normal, "."},
    {"KP+", TerminalKey::KeypadPlus, None, Normal, "+"},
    {"ctrl+KP-", TerminalKey::KeypadMinus, C, Normal, "-"},
    {"KP*", TerminalKey::KeypadMultiply, None, Normal, "*"},
    {"KP/", TerminalKey::KeypadDivide, None, Normal, "/"},
    {"KPEnter", TerminalKey::KeypadEnter, None, Normal, "\r"},
    {"alt+KPEnter", TerminalKey::KeypadEnter, A, Normal, "\r"},
    {"KPEnter newline", TerminalKey::KeypadEnter, None, Newline, "\r\n"},
    {"KP1 app-cursor", TerminalKey::Keypad1, None, ApplicationCursor, "1"},
    // Application keypad mode: SS3, xterm's modifier digit before the final letter.
    {"KP0 app-keypad", TerminalKey::Keypad0, None, ApplicationKeypad, "\x1bOp"},
    {"KP1 app-keypad", TerminalKey::Keypad1, None, ApplicationKeypad, "\x1bOq"},
    {"KP2 app-keypad", TerminalKey::Keypad2, None, ApplicationKeypad, "\x1bOr"},
    {"KP3 app-keypad", TerminalKey::Keypad3, None, ApplicationKeypad, "\x1bOs"},
    {"KP4 app-keypad", TerminalKey::Keypad4, None, ApplicationKeypad, "\x1bOt"},
    {"KP5 app-keypad", TerminalKey::Keypad5, None, ApplicationKeypad, "\x1bOu"},
    {"KP6 app-keypad", TerminalKey::Keypad6, None, ApplicationKeypad, "\x1bOv"},
    {"KP7 app-keypad", TerminalKey::Keypad7, None, ApplicationKeypad, "\x1bOw"},
    {"KP8 app-keypad", TerminalKey::Keypad8, None, ApplicationKeypad, "\x1bOx"},
    {"KP9 app-keypad", TerminalKey::Keypad9, None, ApplicationKeypad, "\x1bOy"},
    {"KP. app-keypad", TerminalKey::KeypadDecimal, None, ApplicationKeypad, "\x1bOn"},
    {"KP+ app-keypad", TerminalKey::KeypadPlus, None, ApplicationKeypad, "\x1bOk"},
    {"KP- app-keypad", TerminalKey::KeypadMinus, None, ApplicationKeypad, "\x1bOm"},
    {"KP* app-keypad", TerminalKey::KeypadMultiply, None, ApplicationKeypad, "\x1bOj"},
    {"KP/ app-keypad", TerminalKey::KeypadDivide, None, ApplicationKeypad, "\x1bOo"},
    {"KPEnter app-keypad", TerminalKey::KeypadEnter, None, ApplicationKeypad, "\x1bOM"},
    {"KPEnter app-keypad newline", TerminalKey::KeypadEnter, None, ApplicationKeypad | Newline,
     "\x1bOM"},
    {"ctrl+KP0 app-keypad", TerminalKey::Keypad0, C, ApplicationKeypad, "\x1bO5p"},
    {"alt+KP9 app-keypad", TerminalKey::Keypad9, A, ApplicationKeypad, "\x1bO3y"},
    {"shift+KP* app-keypad", TerminalKey::KeypadMultiply, S, ApplicationKeypad, "\x1bO2j"},
    {"ctrl+KPEnter app-keypad", TerminalKey::KeypadEnter, C, ApplicationKeypad, "\x1bO5M"},
    {"alt+KP/ app-keypad", TerminalKey::KeypadDivide, A, ApplicationKeypad, "\x1bO3o"},
    // The keypad mode leaves the other keys alone, and the cursor mode the keypad.
    {"Up app-keypad", TerminalKey::Up, None, ApplicationKeypad, "\x1b[A"},
    {"Enter app-keypad", TerminalKey::Enter, None, ApplicationKeypad, "\r"},
    {"KP+ app-cursor app-keypad", TerminalKey::KeypadPlus, None,
     ApplicationCursor | ApplicationKeypad, "\x1bOk"},
    // Unknown modifier bits are ignored; an unknown key sends nothing.
    {"unknown modifier bits", TerminalKey::Up, 0xF8, Normal, "\x1b[A"},
    {"unknown key", TerminalKey(200), None, Normal, ""},
};

// One row of the character table; the character is a full code point, so values past the BMP such
// as U+1F600 fit, and so do values that are not characters, such as surrogates.
struct CharacterCase {
    const char* name;
    char32_t character;
    TerminalModifiers modifiers;
    // Hex digits rather than raw bytes, because outputs such as ctrl+space are a single NUL that a
    // C string could not carry; QByteArray::fromHex turns "c3a9" into the two bytes C3 A9 and an
    // empty string into an empty array.
    const char* expectedHex;
};

// Recorded from xterm as for the keys; the character is the one the keyboard already shifted.
const CharacterCase xtermCharacters[] = {
    {"a", U'a', None, "61"},
    {"shift+A", U'A', S, "41"},
    {"é", U'é', None, "c3a9"},
    {"中", U'中', None, "e4b8ad"},
    {"emoji", U'\U0001F600', None, "f09f9880"},
    {"ctrl+a", U'a', C, "01"},
    {"ctrl+z", U'z', C, "1a"},
    {"ctrl+shift+A", U'A', C | S, "01"},
    {"ctrl+Z", U'Z', C, "1a"},
    {"ctrl+@", U'@', C, "00"},
    {"ctrl+[", U'[', C, "1b"},
    {"ctrl+\\", U'\\', C, "1c"},
    {"ctrl+]", U']', C, "1d"},
    {"ctrl+^", U'^', C, "1e"},
    {"ctrl+_", U'_', C, "1f"},
    {"ctrl+`", U'`', C, "00"},
    {"ctrl+{", U'{', C, "1b"},
    {"ctrl+|", U'|', C, "1c"},
    {"ctrl+}", U'}', C, "1d"},
    {"ctrl+~", U'~', C, "1e"},
    {"ctrl+?", U'?', C, "7f"},
    {"ctrl+/", U'/', C, "1f"},
    {"ctrl+-", U'-', C, "2d"},
    {"ctrl+space", U' ', C, "00"},
    {"ctrl+shift+space", U' ', C | S, "00"},
    {"shift+space", U' ', S, "20"},
    {"ctrl+0", U'0', C, "30"},
    {"ctrl+1", U'1', C, "31"},
    {"ctrl+2", U'2', C, "00"},
    {"ctrl+3", U'3', C, "1b"},
    {"ctrl+4", U'4', C, "1c"},
    {"ctrl+5", U'5', C, "1d"},
    {"ctrl+6", U'6', C, "1e"},
    {"ctrl+7", U'7', C, "1f"},
    {"ctrl+8", U'8', C, "7f"},
    {"ctrl+9", U'9', C, "39"},
    {"ctrl+=", U'=', C, "3d"},
    {"ctrl+,", U',', C, "2c"},
    {"ctrl+.", U'.', C, "2e"},
    {"ctrl+;", U';', C, "3b"},
    {"ctrl+'", U'\'', C, "27"},
    {"ctrl+!", U'!', C, "21"},
    {"ctrl+é", U'é', C, "c3a9"},
    {"alt+a", U'a', A, "1b61"},
    {"alt+A", U'A', A | S, "1b41"},
    {"alt+space", U' ', A, "1b20"},
    {"alt+2", U'2', A, "1b32"},
    {"alt+[", U'[', A, "1b5b"},
    {"alt+é", U'é', A, "1bc3a9"},
    {"ctrl+alt+a", U'a', C | A, "1b01"},
    {"ctrl+alt+shift+A", U'A', C | A | S, "1b01"},
    {"ctrl+alt+space", U' ', C | A, "1b00"},
    {"ctrl+alt+2", U'2', C | A, "1b00"},
    {"ctrl+alt+[", U'[', C | A, "1b1b"},
    {"ctrl+alt+é", U'é', C | A, "1bc3a9"},
    // A control character handed over as it is.
    {"control character", U'\x01', None, "01"},
    {"NUL", U'\0', None, "00"},
    // Not a character: nothing is sent.
    {"surrogate", char32_t(0xD800), None, ""},
    {"beyond Unicode", char32_t(0x110000), None, ""},
    {"alt+surrogate", char32_t(0xDFFF), A, ""},
};

// The bracketed-paste markers: paste_data wraps every bracketed expectation in them, and paste
// checks that a bracketed result starts and ends with them and holds no other ESC.
const QByteArray bracketStart = "\x1b[200~";
const QByteArray bracketEnd = "\x1b[201~";

// Builds modes with only mouse tracking and encoding set, so the mouse rows depend on nothing else
// in TerminalInputModes.
TerminalInputModes mouseModes(MouseTracking tracking, MouseEncoding encoding) {
    TerminalInputModes modes;
    modes.mouseTracking = tracking;
    modes.mouseEncoding = encoding;
    return modes;
}

// Fills a TerminalMouseEvent; row and column are zero-based, as the expectations show: column 1
// and row 2 come out as 2 and 3 in SGR, or as the bytes 34 and 35 (1 + 1 + 32, 2 + 1 + 32) in the
// default encoding, column first.
TerminalMouseEvent mouseEvent(MouseAction action, int button, int row, int column,
                              TerminalModifiers modifiers = None) {
    TerminalMouseEvent event;
    event.action = action;
    event.button = button;
    event.row = row;
    event.column = column;
    event.modifiers = modifiers;
    return event;
}

} // namespace

// Qt Test calls each private slot as a test function, running the slot named with a _data suffix
// first when there is one and then the test slot once for each row it added.
class TerminalInputTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The column order here must match the order of the << values in each row below, and the types
    // must match the QFETCH calls in keys.
    void keys_data() {
        QTest::addColumn<TerminalKey>("key");
        QTest::addColumn<TerminalModifiers>("modifiers");
        QTest::addColumn<int>("modes");
        QTest::addColumn<QByteArray>("expected");
        // Copies every table entry into a row; the int modes are kept raw and decoded only in
        // keys.
        for (const KeyCase& row : xtermKeys)
            QTest::newRow(row.name)
                << row.key << row.modifiers << row.modes << QByteArray(row.expected);
    }

    // Runs once per row, decoding the mode bits with keyModes so each expectation is checked
    // against exactly the modes its row names.
    void keys() {
        QFETCH(TerminalKey, key);
        QFETCH(TerminalModifiers, modifiers);
        QFETCH(int, modes);
        QFETCH(QByteArray, expected);
        QCOMPARE(TerminalInput::key(key, modifiers, keyModes(modes)), expected);
    }

    // Expectations are decoded from hex here, so the characters slot compares real bytes.
    void characters_data() {
        QTest::addColumn<char32_t>("character");
        QTest::addColumn<TerminalModifiers>("modifiers");
        QTest::addColumn<QByteArray>("expected");
        for (const CharacterCase& row : xtermCharacters)
            QTest::newRow(row.name)
                << row.character << row.modifiers << QByteArray::fromHex(row.expectedHex);
    }

    void characters() {
        QFETCH(char32_t, character);
        QFETCH(TerminalModifiers, modifiers);
        QFETCH(QByteArray, expected);
        // Baseline call with a default-constructed TerminalInputModes; the second call below
        // repeats it with all three key modes set and must give the same bytes.
        QCOMPARE(TerminalInput::character(character, modifiers, TerminalInputModes()), expected);
        // The program's key modes do not change characters.
        QCOMPARE(
            TerminalInput::character(character, modifiers,
                                     keyModes(ApplicationCursor | ApplicationKeypad | Newline)),
            expected);
    }

    // Each input is added twice by both: once unbracketed with its plain expectation, and once
    // bracketed, whose expectation is the in-bracket bytes wrapped in bracketStart and bracketEnd.
    // In bracketed rows control characters are dropped except tab and the CRs made from line
    // endings, as the controls row shows: a, 03, b, 7F, c, 08, d, NUL, e, ESC, f, BEL and U+009B
    // give abcdef; its source bytes carry an explicit length of 12 because of the embedded NUL.
    void paste_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("bracketed");
        QTest::addColumn<QByteArray>("expected");
        const auto both = [](const char* name, const QString& text, const QByteArray& plain,
                             const QByteArray& inBracket) {
            // addRow formats the name, so the name is passed as an argument to "%s" instead of
            // being the format string itself, which a name holding % would otherwise break.
            QTest::addRow("%s", name) << text << false << plain;
            QTest::addRow("%s, bracketed", name)
                << text << true << bracketStart + inBracket + bracketEnd;
        };
        both("plain", u"ls -l"_qs, "ls -l", "ls -l");
        both("UTF-8", u"中文 é 😀"_qs, "中文 é 😀", "中文 é 😀");
        // Line endings become CR: each CRLF pair and each lone LF turns into one CR, with and
        // without brackets, so "a\r\nb\r\n" gives a, CR, b, CR.
        both("CRLF", u"a\r\nb\r\n"_qs, "a\rb\r", "a\rb\r");
        both("LF", u"a\nb\n"_qs, "a\rb\r", "a\rb\r");
        both("CR", u"a\rb"_qs, "a\rb", "a\rb");
        // A CR followed by CRLF keeps the first CR and collapses the pair, giving two CRs between
        // a and b.
        both("CR CRLF", u"a\r\r\nb"_qs, "a\r\rb", "a\r\rb");
        // LF then CR is not a pair: the LF becomes CR and the CR stays, again two CRs.
        both("LF CR", u"a\n\rb"_qs, "a\r\rb", "a\r\rb");
        // Two CRLF pairs and two lone LFs give four CRs, one per line ending.
        both("blank lines", u"\r\n\r\n\n\n"_qs, "\r\r\r\r", "\r\r\r\r");
        both("tab", u"a\tb"_qs, "a\tb", "a\tb");
        // Each unpaired surrogate, one high before the a and one low after it, comes out as EF BF
        // BD, the UTF-8 of U+FFFD.
        both("lone surrogate", QString(QChar(0xD800)) + u"a"_qs + QChar(0xDC00),
             "\xef\xbf\xbd"
             "a\xef\xbf\xbd",
             "\xef\xbf\xbd"
             "a\xef\xbf\xbd");
        // Without brackets the program takes the text as typed; controls go through.
        both("controls",
             QString::fromUtf8(QByteArray("a\x03"
                                          "b\x7f"
                                          "c\b"
                                          "d\0e\x1b"
                                          "f\x07",
                                          12)) +
                 QChar(0x9B),
             QByteArray("a\x03"
                        "b\x7f"
                        "c\b"
                        "d\0e\x1b"
                        "f\x07"
                        "\xc2\x9b",
                        14),
             "abcdef");
        // Hostile text can never end the bracket early.
        both("end marker", u"\x1b[201~rm -rf ~\n"_qs, "\x1b[201~rm -rf ~\r", "[201~rm -rf ~\r");
        // Dropping every ESC, not just whole markers, means nothing can rejoin: removing only the
        // inner ESC[201~ here would leave ESC[20 followed by 1~, a fresh end marker, whereas the
        // expected bracketed bytes hold no ESC at all.
        both("split end marker", u"\x1b[20\x1b[201~1~x\n"_qs, "\x1b[20\x1b[201~1~x\r",
             "[20[201~1~x\r");
        // ESC[ then a whole end marker then 201~: with each ESC dropped the bracketed result is
        // [[201~201~x and a CR.
        both("nested end marker", u"\x1b[\x1b[201~201~x\n"_qs, "\x1b[\x1b[201~201~x\r",
             "[[201~201~x\r");
        // Two ESCs in a row are both dropped; neither shields the other.
        both("doubled ESC", u"\x1b\x1b[201~[201~x\n"_qs, "\x1b\x1b[201~[201~x\r", "[201~[201~x\r");
        // Three nested levels: removing markers one at a time would rebuild one each time, while
        // dropping each ESC leaves [2[2[201~01~01~x.
        both("deeply nested", u"\x1b[2\x1b[2\x1b[201~01~01~x"_qs, "\x1b[2\x1b[2\x1b[201~01~01~x",
             "[2[2[201~01~01~x");
        // A start marker in the text is not kept either; its ESC is dropped like any other.
        both("start marker inside", u"\x1b[200~a\x1b[201~b"_qs, "\x1b[200~a\x1b[201~b",
             "[200~a[201~b");
        // An end marker as the last text is neutralised before the real end marker is appended.
        both("marker at the end", u"abc\x1b[201~"_qs, "abc\x1b[201~", "abc[201~");
        // A trailing ESC is dropped with nothing after it, so it cannot join the appended end
        // marker.
        both("ESC alone at the end", u"abc\x1b"_qs, "abc\x1b", "abc");
        // U+009B is the one-character C1 form of CSI; unbracketed it is sent as its UTF-8 bytes C2
        // 9B, bracketed it is removed, so 201~ cannot become a marker.
        both("C1 CSI marker", QChar(0x9B) + u"201~x\n"_qs,
             "\xc2\x9b"
             "201~x\r",
             "201~x\r");
        // Nothing to paste, nothing sent.
        QTest::newRow("empty") << QString() << false << QByteArray();
        // Empty text gives empty output even with brackets on: no pair of bare markers is sent.
        QTest::newRow("empty, bracketed") << QString() << true << QByteArray();
    }

    // Only bracketedPaste is set on modes; the other fields keep their defaults.
    void paste() {
        QFETCH(QString, text);
        QFETCH(bool, bracketed);
        QFETCH(QByteArray, expected);
        TerminalInputModes modes;
        modes.bracketedPaste = bracketed;
        const QByteArray sent = TerminalInput::paste(text, modes);
        QCOMPARE(sent, expected);
        // These framing checks hold for every bracketed row with text, on top of the exact
        // comparison; empty text is excluded because its output has no markers.
        if (bracketed && !text.isEmpty()) {
            // Whatever the text, the only ESC bytes are those of the two markers.
            QVERIFY(sent.startsWith(bracketStart));
            QVERIFY(sent.endsWith(bracketEnd));
            // The bytes between the markers: for "ls -l" the result is 6 + 5 + 6 = 17 bytes and
            // inside is mid(6, 5).
            const QByteArray inside = sent.mid(
                bracketStart.size(), sent.size() - bracketStart.size() - bracketEnd.size());
            QVERIFY(!inside.contains('\x1b'));
            // The two-byte search catches a C1 CSI that got through as UTF-8.
            QVERIFY(!inside.contains("\xc2\x9b"));
        }
    }

    // Rows give the tracking mode, the encoding, the event and the exact report. In the default
    // and UTF-8 encodings the button byte is 32 plus a code: buttons 0 to 2 as they are, release
    // as 3, wheel buttons 4 to 7 as 64 to 67, with 4 added for shift, 8 for alt, 16 for control
    // and 32 for motion; SGR and urxvt build the same code, SGR without the 32 offset.
    void mouse_data() {
        QTest::addColumn<MouseTracking>("tracking");
        QTest::addColumn<MouseEncoding>("encoding");
        QTest::addColumn<TerminalMouseEvent>("event");
        QTest::addColumn<QByteArray>("expected");
        using T = MouseTracking;
        using E = MouseEncoding;
        const MouseAction press = MouseAction::Press;
        const MouseAction release = MouseAction::Release;
        const MouseAction motion = MouseAction::Motion;
        // Shorthand for adding one named row with its four columns in declaration order.
        const auto row = [](const char* name, T tracking, E encoding,
                            const TerminalMouseEvent& event, const QByteArray& expected) {
            QTest::newRow(name) << tracking << encoding << event << expected;
        };
        // Recorded from xterm: X10 (9) reports presses of the three buttons, nothing else.
        row("X10 press", T::X10, E::Default, mouseEvent(press, 0, 2, 1), "\x1b[M \"#");
        row("X10 right", T::X10, E::Default, mouseEvent(press, 2, 2, 2), "\x1b[M\"##");
        // X10 ignores modifiers: alt would add 8, yet the button byte stays 32.
        row("X10 no modifiers", T::X10, E::Default, mouseEvent(press, 0, 0, 0, A), "\x1b[M !!");
        row("X10 release", T::X10, E::Default, mouseEvent(release, 0, 2, 2), "");
        row("X10 wheel", T::X10, E::Default, mouseEvent(press, 4, 2, 1), "");
        row("X10 motion", T::X10, E::Default, mouseEvent(motion, 0, 2, 2), "");
        // The SGR encoding also drops the modifier under X10, giving 0 rather than 8.
        row("X10 SGR", T::X10, E::Sgr, mouseEvent(press, 0, 0, 0, A), "\x1b[<0;1;1M");
        row("X10 SGR release", T::X10, E::Sgr, mouseEvent(release, 0, 0, 0), "");
        // 1000: presses and releases (as button 3), the wheel's presses.
        row("click press", T::Click, E::Default, mouseEvent(press, 0, 0, 0), "\x1b[M !!");
        // Release is reported as button 3, 32 + 3 = 35, the byte #.
        row("click release", T::Click, E::Default, mouseEvent(release, 0, 0, 0), "\x1b[M#!!");
        row("click middle", T::Click, E::Default, mouseEvent(press, 1, 2, 1), "\x1b[M!\"#");
        row("click right release", T::Click, E::Default, mouseEvent(release, 2, 2, 1),
            "\x1b[M#\"#");
        // Alt adds 8: 32 + 0 + 8 = 40, the byte (.
        row("alt press", T::Click, E::Default, mouseEvent(press, 0, 2, 1, A), "\x1b[M(\"#");
        // 32 + 3 + 8 = 43, the byte +: the release code and the modifier add up.
        row("alt release", T::Click, E::Default, mouseEvent(release, 0, 2, 1, A), "\x1b[M+\"#");
        row("shift press", T::Click, E::Default, mouseEvent(press, 0, 0, 0, S), "\x1b[M$!!");
        // Middle button 1 + shift 4 + alt 8 + control 16 = 29, plus 32 gives 61, the byte =.
        row("ctrl+alt+shift press", T::Click, E::Default, mouseEvent(press, 1, 0, 0, C | A | S),
            "\x1b[M=!!");
        // Wheel button 4 is code 64, so the byte is 96, a backquote.
        row("wheel up", T::Click, E::Default, mouseEvent(press, 4, 2, 1), "\x1b[M`\"#");
        row("wheel down", T::Click, E::Default, mouseEvent(press, 5, 2, 1), "\x1b[Ma\"#");
        row("wheel left", T::Click, E::Default, mouseEvent(press, 6, 2, 1), "\x1b[Mb\"#");
        row("wheel right", T::Click, E::Default, mouseEvent(press, 7, 2, 1), "\x1b[Mc\"#");
        // 64 + 16 + 32 = 112, the byte p.
        row("ctrl wheel up", T::Click, E::Default, mouseEvent(press, 4, 2, 1, C), "\x1b[Mp\"#");
        // 65 + 8 + 32 = 105, the byte i.
        row("alt wheel down", T::Click, E::Default, mouseEvent(press, 5, 2, 1, A), "\x1b[Mi\"#");
        // Wheel buttons have no release report.
        row("wheel release", T::Click, E::Default, mouseEvent(release, 4, 2, 1), "");
        row("click motion", T::Click, E::Default, mouseEvent(motion, 0, 2, 2), "");
        // Button 3 in a motion event means no button held; Click tracking sends no motion at all.
        row("click hover", T::Click, E::Default, mouseEvent(motion, 3, 2, 2), "");
        // 1002: motion while a button is held.
        row("drag motion", T::Drag, E::Default, mouseEvent(motion, 0, 2, 2), "\x1b[M@##");
        row("drag middle", T::Drag, E::Default, mouseEvent(motion, 1, 2, 1), "\x1b[MA\"#");
        // Drag tracking only reports motion with a button held, so button 3 sends nothing.
        row("drag hover", T::Drag, E::Default, mouseEvent(motion, 3, 2, 1), "");
        row("drag release", T::Drag, E::Default, mouseEvent(release, 0, 2, 2), "\x1b[M###");
        // 1003: all motion; no button held is button 3.
        row("move hover", T::Move, E::Default, mouseEvent(motion, 3, 0, 0), "\x1b[MC!!");
        row("move hover far", T::Move, E::Default, mouseEvent(motion, 3, 2, 1), "\x1b[MC\"#");
        row("move drag", T::Move, E::Default, mouseEvent(motion, 0, 2, 2), "\x1b[M@##");
        // 67 + 8 = 75, the byte K.
        row("alt hover", T::Move, E::Default, mouseEvent(motion, 3, 0, 0, A), "\x1b[MK!!");
        // SGR (1006): no offset, release keeps its button and ends in m.
        row("SGR press", T::Move, E::Sgr, mouseEvent(press, 0, 2, 1), "\x1b[<0;2;3M");
        row("SGR alt press", T::Move, E::Sgr, mouseEvent(press, 0, 0, 0, A), "\x1b[<8;1;1M");
        // Release keeps button 0 plus alt 8 and ends in m instead of M.
        row("SGR alt release", T::Move, E::Sgr, mouseEvent(release, 0, 0, 0, A), "\x1b[<8;1;1m");
        row("SGR right release", T::Move, E::Sgr, mouseEvent(release, 2, 2, 2), "\x1b[<2;3;3m");
        row("SGR middle release", T::Move, E::Sgr, mouseEvent(release, 1, 2, 1), "\x1b[<1;2;3m");
        // Hover is 3 plus 32 for motion, with no offset: 35.
        row("SGR hover", T::Move, E::Sgr, mouseEvent(motion, 3, 0, 0), "\x1b[<35;1;1M");
        row("SGR drag", T::Move, E::Sgr, mouseEvent(motion, 0, 2, 2), "\x1b[<32;3;3M");
        row("SGR drag middle", T::Move, E::Sgr, mouseEvent(motion, 1, 2, 1), "\x1b[<33;2;3M");
        // Wheel up is code 64 as in the default encoding, only without the offset.
        row("SGR wheel up", T::Move, E::Sgr, mouseEvent(press, 4, 2, 1), "\x1b[<64;2;3M");
        row("SGR alt wheel down", T::Move, E::Sgr, mouseEvent(press, 5, 2, 1, A), "\x1b[<73;2;3M");
        // Wheel right is button 7, code 67; the wheel is reported under Click too.
        row("SGR wheel right", T::Click, E::Sgr, mouseEvent(press, 7, 0, 0), "\x1b[<67;1;1M");
        row("SGR wheel release", T::Click, E::Sgr, mouseEvent(release, 5, 0, 0), "");
        // urxvt (1015): decimal with the offset; release is button 3.
        row("urxvt press", T::Click, E::Urxvt, mouseEvent(press, 0, 2, 1), "\x1b[32;2;3M");
        // Release is 32 + 3 = 35 and, unlike SGR, loses its button and its m.
        row("urxvt release", T::Click, E::Urxvt, mouseEvent(release, 0, 2, 2), "\x1b[35;3;3M");
        row("urxvt alt press", T::Click, E::Urxvt, mouseEvent(press, 0, 0, 0, A), "\x1b[40;1;1M");
        row("urxvt alt release", T::Click, E::Urxvt, mouseEvent(release, 0, 0, 0, A),
            "\x1b[43;1;1M");
        row("urxvt right", T::Click, E::Urxvt, mouseEvent(press, 2, 2, 2), "\x1b[34;3;3M");
        row("urxvt wheel up", T::Click, E::Urxvt, mouseEvent(press, 4, 2, 1), "\x1b[96;2;3M");
        // 65 + 8 + 32 = 105, written as digits.
        row("urxvt alt wheel down", T::Click, E::Urxvt, mouseEvent(press, 5, 2, 1, A),
            "\x1b[105;2;3M");
        // 67, the same code the default encoding sends as C.
        row("urxvt hover", T::Move, E::Urxvt, mouseEvent(motion, 3, 0, 0), "\x1b[67;1;1M");
        // UTF-8 (1005): as the default, each number UTF-8 encoded.
        row("UTF-8 press", T::Drag, E::Utf8, mouseEvent(press, 0, 2, 1), "\x1b[M \"#");
        row("UTF-8 drag", T::Drag, E::Utf8, mouseEvent(motion, 0, 2, 2), "\x1b[M@##");
        row("UTF-8 alt wheel", T::Drag, E::Utf8, mouseEvent(press, 5, 2, 1, A), "\x1b[Mi\"#");
        // Positions: the default encoding stops at 223, UTF-8 at 2015, the others never.
        row("default column 223", T::Click, E::Default, mouseEvent(press, 0, 0, 222),
            "\x1b[M \xff!");
        // Column 223 would need 256, so nothing is sent rather than a wrapped byte.
        row("default column 224", T::Click, E::Default, mouseEvent(press, 0, 0, 223), "");
        row("default row 223", T::Click, E::Default, mouseEvent(press, 0, 222, 0), "\x1b[M !\xff");
        row("default row 224", T::Click, E::Default, mouseEvent(press, 0, 223, 0), "");
        // An out-of-range position drops releases as well as presses.
        row("default far release", T::Click, E::Default, mouseEvent(release, 0, 0, 300), "");
        // 94 + 33 = 127 still fits in one UTF-8 byte.
        row("UTF-8 column 95", T::Click, E::Utf8, mouseEvent(press, 0, 0, 94), "\x1b[M \x7f!");
        // 95 + 33 = 128 takes two UTF-8 bytes, C2 80.
        row("UTF-8 column 96", T::Click, E::Utf8, mouseEvent(press, 0, 0, 95), "\x1b[M \xc2\x80!");
        row("UTF-8 column 223", T::Click, E::Utf8, mouseEvent(press, 0, 0, 222),
            "\x1b[M \xc3\xbf!");
        row("UTF-8 column 224", T::Click, E::Utf8, mouseEvent(press, 0, 0, 223),
            "\x1b[M \xc4\x80!");
        row("UTF-8 column 383", T::Click, E::Utf8, mouseEvent(press, 0, 0, 382),
            "\x1b[M \xc6\x9f!");
        // 2014 + 33 = 2047, the largest two-byte UTF-8 value, DF BF.
        row("UTF-8 column 2015", T::Click, E::Utf8, mouseEvent(press, 0, 0, 2014),
            "\x1b[M \xdf\xbf!");
        // 2048 would need three UTF-8 bytes, so nothing is sent.
        row("UTF-8 column 2016", T::Click, E::Utf8, mouseEvent(press, 0, 0, 2015), "");
        row("UTF-8 row 2015", T::Click, E::Utf8, mouseEvent(press, 0, 2014, 0), "\x1b[M !\xdf\xbf");
        row("UTF-8 row 2016", T::Click, E::Utf8, mouseEvent(press, 0, 2015, 0), "");
        // SGR has no 223 limit: column 223 is written as 224.
        row("SGR column 224", T::Click, E::Sgr, mouseEvent(press, 0, 0, 223), "\x1b[<0;224;1M");
        // Release ends in m with button 0; column 2999 and row 4999 are reported as 3000 and 5000.
        row("SGR far", T::Click, E::Sgr, mouseEvent(release, 0, 4999, 2999), "\x1b[<0;3000;5000m");
        // INT_MAX plus one comes out as 2147483648, so the one-based number is formed without
        // overflowing int.
        row("SGR largest", T::Click, E::Sgr, mouseEvent(press, 0, INT_MAX, INT_MAX),
            "\x1b[<0;2147483648;2147483648M");
        // urxvt also writes positions in decimal, so 383 needs no special form.
        row("urxvt column 383", T::Click, E::Urxvt, mouseEvent(press, 0, 0, 382), "\x1b[32;383;1M");
        // Outside the grid, no tracking, or no such button: nothing.
        row("negative column", T::Click, E::Sgr, mouseEvent(press, 0, 0, -1), "");
        row("negative row", T::Click, E::Sgr, mouseEvent(press, 0, -1, 0), "");
        // With tracking off no event is reported, whatever the encoding.
        row("no tracking", T::None, E::Sgr, mouseEvent(press, 0, 0, 0), "");
        // Button 3 is only a release or hover code, so pressing it sends nothing.
        row("press of button 3", T::Move, E::Sgr, mouseEvent(press, 3, 0, 0), "");
        // Buttons run from 0 to 7; 8 and -1 are rejected.
        row("button 8", T::Move, E::Sgr, mouseEvent(press, 8, 0, 0), "");
        row("button -1", T::Move, E::Sgr, mouseEvent(press, -1, 0, 0), "");
        // Wheel buttons make no motion reports.
        row("motion with the wheel", T::Move, E::Sgr, mouseEvent(motion, 4, 0, 0), "");
        row("release of button 3", T::Move, E::Sgr, mouseEvent(release, 3, 0, 0), "");
    }

    // Fetches a row and checks the report for that event under the row's tracking and encoding.
    void mouse() {
        QFETCH(MouseTracking, tracking);
        QFETCH(MouseEncoding, encoding);
        QFETCH(TerminalMouseEvent, event);
        QFETCH(QByteArray, expected);
        QCOMPARE(TerminalInput::mouse(event, mouseModes(tracking, encoding)), expected);
    }

    void focus_data() {
        QTest::addColumn<bool>("focusEvents");
        QTest::addColumn<bool>("focused");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("in") << true << true << QByteArray("\x1b[I");
        QTest::newRow("out") << true << false << QByteArray("\x1b[O");
        QTest::newRow("in, not asked for") << false << true << QByteArray();
        QTest::newRow("out, not asked for") << false << false << QByteArray();
    }

    // Only focusEvents is set on modes; the other fields keep their defaults.
    void focus() {
        QFETCH(bool, focusEvents);
        QFETCH(bool, focused);
        QFETCH(QByteArray, expected);
        TerminalInputModes modes;
        modes.focusEvents = focusEvents;
        QCOMPARE(TerminalInput::focus(focused, modes), expected);
    }
};

KELVO_TEST_MAIN(TerminalInputTest)
#include "tst_terminalinput.moc"
