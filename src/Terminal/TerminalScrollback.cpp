/*
 * Keeps lines in a ring of capacity slots starting at start_; once it is full, each push swaps the
 * new line into the oldest slot, advances start_ and adds one to dropped_.
 */
#include "TerminalScrollback.h"

#include <utility>

TerminalScrollback::TerminalScrollback(int capacity)
    : capacity_(qMax(1, capacity))
    , lines_(size_t(capacity_)) {}

void TerminalScrollback::push(TerminalLine& line) {
    int target;
    if (size_ < capacity_) {
        target = slot(size_);
        ++size_;
    } else {
        target = start_;
        start_ = slot(1);
        ++dropped_;
    }
    std::swap(lines_[size_t(target)], line);
}

void TerminalScrollback::clear() {
    dropped_ += size_;
    start_ = 0;
    size_ = 0;
}

void TerminalScrollback::assign(std::vector<TerminalLine> lines) {
    clear();
    // Example: 5 lines into a capacity of 3 skip the 2 oldest, which are counted as dropped.
    const size_t skip = lines.size() > size_t(capacity_) ? lines.size() - size_t(capacity_) : 0;
    dropped_ += qint64(skip);
    for (size_t i = skip; i < lines.size(); ++i)
        push(lines[i]);
}
