// The data behind X11's colour names and device-independent colours, generated from the
// system's rgb.txt and libX11 by scripts/x11-colors.py.
#pragma once

#include <QtGlobal>
#include <cstddef>

struct XColorName {
    const char* name; // lower case, as X11 compares them
    quint32 rgb;      // 0xRRGGBB
};

// Sorted by name, byte by byte.
extern const XColorName xColorNames[];
extern const size_t xColorNameCount;

// How X11's colour management sees a screen that tells nothing about itself.
struct XcmsScreen {
    double white[3];          // the white point, CIE XYZ
    double xyzToLinear[3][3]; // CIE XYZ to linear red, green, blue intensity
    // For each channel, the least linear intensity that shows as each 8-bit value 1 to 255.
    double steps[3][255];
};

extern const XcmsScreen xcmsScreen;
