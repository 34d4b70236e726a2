// The lines that scrolled off the top of the main screen, oldest first, up to a fixed count.
//
// A ring: when it is full, the oldest line's storage is handed back for the next new line,
// so a scrolling screen allocates nothing.
#pragma once

#include "Terminal/TerminalCell.h"

#include <vector>

class TerminalScrollback {
public:
    explicit TerminalScrollback(int capacity);

    int capacity() const { return capacity_; }
    int size() const { return size_; }
    // 0 is the oldest line.
    const TerminalLine& line(int index) const { return settled(index); }
    TerminalLine& line(int index) { return settled(index); }
    // How many lines have been dropped off the old end since the start.
    qint64 dropped() const { return dropped_; }

    // Takes over `line` as the newest line, with the cells it still owes; `line` is left with
    // storage to reuse.
    void push(TerminalLine& line);
    // Removes every line; the next pushed line counts on from the dropped ones.
    void clear();
    // Replaces the content, oldest first; only the newest `capacity` lines are kept.
    void assign(std::vector<TerminalLine> lines);

private:
    int slot(int index) const {
        const int s = start_ + index;
        return s >= capacity_ ? s - capacity_ : s;
    }
    TerminalLine& settled(int index) const {
        TerminalLine& line = lines_[size_t(slot(index))];
        line.settle();
        return line;
    }

    int capacity_;
    // Lines are written out when read, also through a const scrollback.
    mutable std::vector<TerminalLine> lines_;
    int start_ = 0;
    int size_ = 0;
    qint64 dropped_ = 0;
};
