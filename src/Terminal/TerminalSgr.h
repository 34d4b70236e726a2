// Select Graphic Rendition (CSI ... m): the attributes and colours of the pen.
#pragma once

#include "Terminal/TerminalCell.h"

#include <QByteArray>

struct TerminalParameters;

// Applies every parameter in order, as xterm does: colours in the forms 38;5;n, 38;2;r;g;b,
// 38:5:n, 38:2:r:g:b and 38:2:space:r:g:b (also for 48); underline styles 4:0 to 4:5.
// Anything unknown or incomplete is passed over. The pen's protection (DECSCA) stays.
void applySgr(const TerminalParameters& parameters, TerminalCell& pen);
// The SGR parameters that recreate `pen` from the default, "0" first, as xterm's DECRQSS
// reports them (without the final "m"): extended colours in the colon forms.
QByteArray sgrParameters(const TerminalCell& pen);
