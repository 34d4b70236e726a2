// Links in the terminal's text: explicit hyperlinks (OSC 8) and web addresses in the text,
// also where a wrap carries them over into the next row. An address ends after 4096 cells at
// most, so looking for one costs the same however long the line.
#pragma once

#include <QString>
#include <optional>

class TerminalEmulator;

struct TerminalLink {
    // From cell startColumn of line startIndex up to, not including, cell endColumn of line
    // endIndex (buffer line indexes, as TerminalEmulator::line takes them).
    int startIndex = 0;
    int startColumn = 0;
    int endIndex = 0;
    int endColumn = 0;
    QString url;

    bool covers(int index, int column) const {
        return (index > startIndex || (index == startIndex && column >= startColumn)) &&
               (index < endIndex || (index == endIndex && column < endColumn));
    }
};

// The link that covers cell `column` of buffer line `index`, if any.
std::optional<TerminalLink> linkAt(const TerminalEmulator& emulator, int index, int column);
