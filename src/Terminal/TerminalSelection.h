// A selection over the terminal's buffer, scrollback included.
//
// Positions are absolute line numbers (TerminalEmulator::firstLineNumber), so a selection
// stays on its text while that text scrolls. A column here is a boundary between cells:
// column c lies before cell c.
#pragma once

#include <QString>
#include <QtGlobal>

class TerminalEmulator;

struct TerminalPoint {
    qint64 line = 0;
    int column = 0;
    auto operator<=>(const TerminalPoint&) const = default;
};

class TerminalSelection {
public:
    enum class Unit { Character, Word, Line };

    // Character: `at` is a cell boundary. Word and Line: `at` is the cell the user pointed at.
    void begin(TerminalPoint at, Unit unit, const TerminalEmulator& emulator);
    void extend(TerminalPoint to, const TerminalEmulator& emulator);
    void selectAll(const TerminalEmulator& emulator);
    void clear();

    bool isEmpty() const { return !(start_ < end_); }
    TerminalPoint start() const { return start_; }
    TerminalPoint end() const { return end_; }
    bool contains(qint64 line, int column) const;
    // Whether any of lines [first, last] is part of the selection.
    bool touches(qint64 first, qint64 last) const;
    // The selected text: wrapped rows joined, other rows ended by "\n", trailing blanks of each
    // row and empty lines at the end cut.
    QString text(const TerminalEmulator& emulator) const;

private:
    void update(const TerminalEmulator& emulator);

    Unit unit_ = Unit::Character;
    TerminalPoint anchor_;
    TerminalPoint extent_;
    TerminalPoint start_;
    TerminalPoint end_;
};
