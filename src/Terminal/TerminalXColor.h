// Colours as programs name them in OSC 4, 10, 11 and 12, in the notation of X11.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

// As xterm reads a colour, as 0xAARRGGBB, nothing for what it does not take: "rgb:r/g/b" with
// 1 to 4 hex digits a channel; "#rgb", "#rrggbb", "#rrrgggbbb", "#rrrrggggbbbb"; the
// device-independent "rgbi:", "CIEXYZ:", "CIEuvY:", "CIExyY:", "CIELab:", "CIELuv:" and
// "TekHVC:" forms with three numbers (a colour beyond what the screen shows is clipped to it);
// an X11 colour name, in any case.
std::optional<quint32> parseXColor(QByteArrayView color);
// "rgb:rrrr/gggg/bbbb", 16 bits a channel, as xterm answers a colour query.
QByteArray formatXColor(quint32 rgb);
