// The look of every terminal view: default colours, cursor and selection colours, the
// 16-colour palette and the font rule. The same for ssh and local sessions.
#pragma once

#include "Terminal/TerminalColor.h"

#include <QColor>
#include <QFont>
#include <QList>

class TerminalView;

namespace Theme {

// Made once, on first use; every call hands out the same colour.
const QColor& background();
const QColor& foreground();

// The font rule: "SF Mono" at the fontSize preference, read now, else the system's fixed
// font at that size with regular weight. A size of 0 or less keeps the font's own size.
QFont terminalFont();

// The ANSI colours 0 to 15, each 8-bit channel c widened to c × 257.
QList<TerminalColor> palette();

// Sets the font, the default colours, the cursor and selection colours and the palette,
// in that order.
void apply(TerminalView* view);

} // namespace Theme
