/*
 * Holds the newest scrolled-off lines in a fixed ring of capacity slots, m_start being the oldest.
 * m_dropped counts every line that has ever left it.
 */
#include "TerminalScrollback.h"

#include <utility>

TerminalScrollback::TerminalScrollback(int capacity)
    : m_capacity(qMax(1, capacity))
    , m_lines(size_t(m_capacity)) {}

void TerminalScrollback::push(TerminalLine& line) {
    int target;
    if (m_size < m_capacity) {
        target = slot(m_size);
        ++m_size;
    } else {
        target = m_start;
        m_start = slot(1);
        ++m_dropped;
    }
    // The caller gets back the evicted oldest line, or an unused slot's line.
    std::swap(m_lines[size_t(target)], line);
}

void TerminalScrollback::clear() {
    m_dropped += m_size;
    m_start = 0;
    m_size = 0;
}

void TerminalScrollback::assign(std::vector<TerminalLine> lines) {
    clear();
    // With capacity 500 and 520 lines, the 20 oldest are skipped and counted as dropped.
    const size_t skip = lines.size() > size_t(m_capacity) ? lines.size() - size_t(m_capacity) : 0;
    m_dropped += qint64(skip);
    for (size_t i = skip; i < lines.size(); ++i)
        push(lines[i]);
}
