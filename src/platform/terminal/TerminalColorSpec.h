// Colours as programs name them in OSC 4, 10, 11 and 12: X11 colour specifications.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

// "rgb:r/g/b" with 1 to 4 hex digits a channel, or "#rgb", "#rrggbb", "#rrrgggbbb",
// "#rrrrggggbbbb", as 0xAARRGGBB; nothing for anything else (colour names included).
std::optional<quint32> parseColorSpec(QByteArrayView spec);
// "rgb:rrrr/gggg/bbbb", 16 bits a channel, as xterm answers a colour query.
QByteArray formatColorSpec(quint32 rgb);
