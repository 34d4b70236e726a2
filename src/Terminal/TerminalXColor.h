// Colours as programs name them in OSC 4, 10, 11 and 12, in the notation of X11.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

// "rgb:r/g/b" with 1 to 4 hex digits a channel, or "#rgb", "#rrggbb", "#rrrgggbbb",
// "#rrrrggggbbbb", as 0xAARRGGBB; nothing for anything else (colour names included).
std::optional<quint32> parseXColor(QByteArrayView color);
// "rgb:rrrr/gggg/bbbb", 16 bits a channel, as xterm answers a colour query.
QByteArray formatXColor(quint32 rgb);
