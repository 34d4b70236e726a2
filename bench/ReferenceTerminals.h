// What Kelvo's figures are set beside: the pseudo-terminal alone and urxvt (rxvt-unicode).
#pragma once

#include <QString>

namespace ReferenceTerminals {

// Seconds for `cat path` on a pseudo-terminal whose reader discards what it reads: as fast as
// any terminal could take the bytes.
double ptyFloorSeconds(const QString& path);

struct UrxvtRun {
    bool ran = false;
    int columns = 0; // the grid `stty size` read inside it
    int rows = 0;
    double seconds = 0;   // `cat path` inside it, after a first screenful
    double processor = 0; // urxvt's own processor time meanwhile
};

// `cat path` in urxvt on the display of this process's environment, in a window of the grid,
// in DejaVu Sans Mono of `pixelSize` pixels.
UrxvtRun urxvtCat(const QString& path, int columns, int rows, int pixelSize);

} // namespace ReferenceTerminals
