// The character sets a program can designate into G0 to G3 (SCS) and how they map the
// printable ASCII range.
#pragma once

#include <QtGlobal>
#include <optional>

enum class TerminalCharset : quint8 {
    Ascii,              // ESC ( B
    DecSpecialGraphics, // ESC ( 0: line drawing
    British,            // ESC ( A: '#' is the pound sign
};

// The set a designation's final byte names; none for a set Kelvo does not have.
std::optional<TerminalCharset> charsetFromFinal(char final);
// What the printable ASCII character `c` (0x20..0x7E) shows in `charset`.
char32_t mapCharset(TerminalCharset charset, char c);
