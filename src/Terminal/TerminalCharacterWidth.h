// How many cells of the terminal's grid a character takes: 0 for combining and zero-width
// characters (Mn, Me, most Cf, ZWJ, variation selectors, Hangul medial and final jamo), 2 for
// East Asian Wide and Fullwidth ones (CJK, Hangul syllables, fullwidth forms, emoji
// presentation), 1 for everything else. Agrees with glibc's wcwidth() under C.UTF-8, extended
// to the characters of Unicode 15.
#pragma once

int characterWidth(char32_t character);
