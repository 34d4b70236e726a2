/*
 * Turns a designation's final byte into a character set and shows printable ASCII through it. DEC
 * special graphics swaps 0x5F..0x7E for table entries, British swaps only '#', and Ascii passes
 * every byte through.
 */
#include "TerminalCharsets.h"

namespace {

// DEC special graphics for 0x5F..0x7E.
constexpr char16_t decSpecialGraphics[32] = {
    u' ',      u'\u25c6', u'\u2592', u'\u2409', u'\u240c', u'\u240d', u'\u240a', u'\u00b0',
    u'\u00b1', u'\u2424', u'\u240b', u'\u2518', u'\u2510', u'\u250c', u'\u2514', u'\u253c',
    u'\u23ba', u'\u23bb', u'\u2500', u'\u23bc', u'\u23bd', u'\u251c', u'\u2524', u'\u2534',
    u'\u252c', u'\u2502', u'\u2264', u'\u2265', u'\u03c0', u'\u2260', u'\u00a3', u'\u00b7',
};

} // namespace

// Any other final byte gives no set; the engine then keeps the old designation and counts the
// sequence as unknown.
std::optional<TerminalCharset> charsetFromFinal(char final) {
    switch (final) {
    case '0':
        return TerminalCharset::DecSpecialGraphics;
    case 'A':
        return TerminalCharset::British;
    case 'B':
        return TerminalCharset::Ascii;
    default:
        return std::nullopt;
    }
}

char32_t mapCharset(TerminalCharset charset, char c) {
    switch (charset) {
    case TerminalCharset::DecSpecialGraphics:
        // c - 0x5F runs 0..31, one per table entry; bytes below 0x5F show as themselves.
        return c >= 0x5F && c <= 0x7E ? char32_t(decSpecialGraphics[c - 0x5F]) : char32_t(c);
    case TerminalCharset::British:
        return c == '#' ? U'\u00a3' : char32_t(c);
    default:
        return char32_t(c);
    }
}
