#include "TerminalBuffer.h"

#include <algorithm>
#include <utility>

namespace {

constexpr int maxClusters = 1 << 16;
constexpr size_t maxClusterLength = 16;
constexpr int maxLinks = 0xFFFF;
// The addresses of links take at most this many UTF-16 units (8 MiB).
constexpr qsizetype maxLinkText = 4 * 1024 * 1024;
// A sweep for unused link numbers walks the whole buffer, so a full table is swept only after
// enough new addresses came since the last sweep: a program cannot make every new link cost
// a sweep. An address counts 1, and 1 more per unit of its length.
constexpr qsizetype linkSweepDemand = 8192;
constexpr qsizetype linkDemandUnit = 64;

} // namespace

TerminalBuffer::TerminalBuffer(int rows, int columns, int scrollbackLimit)
    : primary_(rows, columns)
    , alternate_(rows, columns)
    , scrollback_(scrollbackLimit) {}

void TerminalBuffer::setAlternateActive(bool alternate) {
    TerminalScreen* next = alternate ? &alternate_ : &primary_;
    if (next == screen_)
        return;
    screen_ = next;
    damage_.everything = true;
}

TerminalRect TerminalBuffer::clip(TerminalRect rect) const {
    rect.top = qBound(0, rect.top, rows());
    rect.bottom = qBound(rect.top, rect.bottom, rows());
    rect.left = qBound(0, rect.left, columns());
    rect.right = qBound(rect.left, rect.right, columns());
    return rect;
}

void TerminalBuffer::repairEdges(const TerminalRect& rect) {
    for (int row = rect.top; row < rect.bottom; ++row) {
        std::vector<TerminalCell>& cells = line(row).cells;
        repairWideHalves(cells, rect.left - 1, rect.left + 1);
        repairWideHalves(cells, rect.right - 1, rect.right + 1);
    }
}

void TerminalBuffer::wrote(int row, int first, int end) {
    TerminalLine& written = line(row);
    repairWideHalves(written.cells, first - 1, first + 1);
    repairWideHalves(written.cells, end - 1, end + 1);
    // Most writes land in a row already marked.
    const qint64 number = lineNumberOfRow(row);
    if (row < damage_.firstRow || row > damage_.lastRow || number < damage_.firstChangedLine ||
        number > damage_.lastChangedLine)
        touchRows(row, row + 1, true);
}

void TerminalBuffer::setWrapped(int row) {
    if (row >= 0 && row < rows())
        line(row).wrapped = true;
    else if (row == -1 && !alternateActive() && scrollback_.size() > 0)
        scrollback_.line(scrollback_.size() - 1).wrapped = true;
}

void TerminalBuffer::fill(const TerminalRect& area, const TerminalCell& cell, bool keepProtected) {
    const TerminalRect rect = clip(area);
    if (rect.isEmpty())
        return;
    for (int row = rect.top; row < rect.bottom; ++row) {
        TerminalLine& filled = line(row);
        TerminalCell* cells = filled.cells.data();
        for (int column = rect.left; column < rect.right; ++column) {
            if (!keepProtected || !(cells[column].attrs & CellAttribute::Protected))
                cells[column] = cell;
        }
        if (rect.right == columns())
            filled.wrapped = false;
    }
    repairEdges(rect);
    touchRows(rect.top, rect.bottom, true);
    if (!alternateActive() && rect.top == 0 && rect.left == 0 && rect.bottom == rows() &&
        rect.right == columns()) {
        firstReturnableLine_ = lineNumberOfRow(0);
        // What the newest line went on with is gone.
        if (scrollback_.size() > 0)
            scrollback_.line(scrollback_.size() - 1).wrapped = false;
    }
}

void TerminalBuffer::scrollUp(const TerminalRect& area, int count, const TerminalCell& blank,
                              bool intoScrollback) {
    const TerminalRect rect = clip(area);
    count = qMin(count, rect.bottom - rect.top);
    if (rect.isEmpty() || count <= 0)
        return;
    if (rect.left == 0 && rect.right == columns()) {
        TerminalScrollback* target =
            intoScrollback && !alternateActive() && rect.top == 0 ? &scrollback_ : nullptr;
        screen_->scrollUp(rect.top, rect.bottom, count, blank, target);
        if (target)
            damage_.linesScrolledOff += count;
        if (target && rect.bottom == rows()) {
            // The lines keep their numbers as they move: only the new ones changed.
            touchRows(0, rect.bottom - count, false);
            touchRows(rect.bottom - count, rect.bottom, true);
        } else {
            touchRows(target ? 0 : rect.top, target ? rows() : rect.bottom, true);
        }
        return;
    }
    shiftVertically(rect, count, blank);
}

void TerminalBuffer::scrollDown(const TerminalRect& area, int count, const TerminalCell& blank) {
    const TerminalRect rect = clip(area);
    count = qMin(count, rect.bottom - rect.top);
    if (rect.isEmpty() || count <= 0)
        return;
    if (rect.left == 0 && rect.right == columns()) {
        screen_->scrollDown(rect.top, rect.bottom, count, blank);
        touchRows(rect.top, rect.bottom, true);
    } else {
        shiftVertically(rect, -count, blank);
    }
}

void TerminalBuffer::shiftVertically(const TerminalRect& rect, int shift,
                                     const TerminalCell& blank) {
    // Row by row, in the order that reads each source before it is overwritten.
    const int count = qAbs(shift);
    for (int i = 0; i < rect.bottom - rect.top - count; ++i) {
        const int row = shift > 0 ? rect.top + i : rect.bottom - 1 - i;
        const TerminalCell* from = line(row + shift).cells.data();
        std::copy(from + rect.left, from + rect.right, line(row).cells.data() + rect.left);
    }
    const int firstBlank = shift > 0 ? rect.bottom - count : rect.top;
    fill({firstBlank, rect.left, firstBlank + count, rect.right}, blank);
    repairEdges(rect);
    touchRows(rect.top, rect.bottom, true);
}

void TerminalBuffer::scrollLeft(const TerminalRect& area, int count, const TerminalCell& blank) {
    shiftHorizontally(area, count, blank);
}

void TerminalBuffer::scrollRight(const TerminalRect& area, int count, const TerminalCell& blank) {
    shiftHorizontally(area, -count, blank);
}

void TerminalBuffer::shiftHorizontally(const TerminalRect& area, int shift,
                                       const TerminalCell& blank) {
    const TerminalRect rect = clip(area);
    const int count = qMin(qAbs(shift), rect.right - rect.left);
    if (rect.isEmpty() || count <= 0)
        return;
    const int width = rect.right - rect.left - count;
    for (int row = rect.top; row < rect.bottom; ++row) {
        TerminalCell* cells = line(row).cells.data();
        if (shift > 0) {
            std::copy(cells + rect.left + count, cells + rect.right, cells + rect.left);
            std::fill(cells + rect.left + width, cells + rect.right, blank);
        } else {
            std::copy_backward(cells + rect.left, cells + rect.left + width, cells + rect.right);
            std::fill(cells + rect.left, cells + rect.left + count, blank);
        }
    }
    // Wide characters may be cut at the rectangle's edges and where the blanks came in.
    const int seam = shift > 0 ? rect.left + width : rect.left + count;
    repairEdges(rect);
    repairEdges({rect.top, seam, rect.bottom, seam});
    touchRows(rect.top, rect.bottom, true);
}

void TerminalBuffer::copy(const TerminalRect& area, int row, int column) {
    TerminalRect source = clip(area);
    // The part of the source whose destination lies on the screen.
    const TerminalRect target =
        clip({row, column, row + source.bottom - source.top, column + source.right - source.left});
    source.bottom = source.top + (target.bottom - target.top);
    source.right = source.left + (target.right - target.left);
    if (source.isEmpty() || target.isEmpty())
        return;
    const int height = source.bottom - source.top;
    const int width = source.right - source.left;
    std::vector<TerminalCell> copied;
    copied.reserve(size_t(height) * size_t(width));
    for (int i = 0; i < height; ++i) {
        const TerminalCell* from = line(source.top + i).cells.data() + source.left;
        copied.insert(copied.end(), from, from + width);
    }
    for (int i = 0; i < height; ++i) {
        TerminalLine& to = line(target.top + i);
        std::copy_n(copied.begin() + qsizetype(i) * width, width, to.cells.begin() + target.left);
    }
    repairEdges(target);
    touchRows(target.top, target.bottom, true);
}

void TerminalBuffer::clearScrollback() {
    if (scrollback_.size() == 0)
        return;
    scrollback_.clear();
    damage_.everything = true;
}

char32_t TerminalBuffer::combine(char32_t ch, char32_t mark) {
    if (ch == 0)
        return ch;
    std::u32string text = ch & TerminalCell::ClusterBit ? clusters_[ch & ~TerminalCell::ClusterBit]
                                                        : std::u32string(1, ch);
    if (text.size() >= maxClusterLength)
        return ch;
    text += mark;
    if (const auto found = clusterIds_.find(text); found != clusterIds_.end())
        return TerminalCell::ClusterBit | found->second;
    if (int(clusters_.size()) >= maxClusters)
        return ch;
    const auto id = quint32(clusters_.size());
    clusters_.push_back(text);
    clusterIds_.emplace(std::move(text), id);
    return TerminalCell::ClusterBit | id;
}

QString TerminalBuffer::text(char32_t ch) const {
    if (ch & TerminalCell::ClusterBit) {
        const std::u32string& cluster = clusters_[ch & ~TerminalCell::ClusterBit];
        return QString::fromUcs4(cluster.data(), qsizetype(cluster.size()));
    }
    return ch == 0 ? QString() : QString::fromUcs4(&ch, 1);
}

template <typename F> void TerminalBuffer::forEachCell(F&& f) {
    for (int i = 0; i < scrollback_.size(); ++i)
        for (TerminalCell& cell : scrollback_.line(i).cells)
            f(cell);
    for (TerminalScreen* s : {&primary_, &alternate_})
        for (int row = 0; row < s->rows(); ++row)
            for (TerminalCell& cell : s->line(row).cells)
                f(cell);
}

quint16 TerminalBuffer::linkId(const QString& uri, std::initializer_list<TerminalCell*> pens) {
    if (const auto found = linkIds_.constFind(uri); found != linkIds_.constEnd())
        return found.value();
    linkDemand_ += 1 + uri.size() / linkDemandUnit;
    const auto fits = [&] {
        return int(links_.size()) < maxLinks && linkText_ + uri.size() <= maxLinkText;
    };
    if (!fits() && linkDemand_ >= linkSweepDemand) {
        sweepLinks(pens);
        linkDemand_ = 0;
    }
    // Still full: the text shows without its link.
    if (!fits())
        return 0;
    const auto id = quint16(links_.size());
    links_.push_back(uri);
    linkIds_.insert(uri, id);
    linkText_ += uri.size();
    return id;
}

void TerminalBuffer::sweepLinks(std::initializer_list<TerminalCell*> pens) {
    // Numbers of links no longer shown anywhere are given out again.
    const auto everyCell = [&](auto&& f) {
        forEachCell(f);
        for (TerminalCell* pen : pens) {
            if (pen)
                f(*pen);
        }
    };
    std::vector<quint16> renumber(links_.size(), 0);
    everyCell([&](TerminalCell& cell) { renumber[cell.link] = 1; });
    renumber[0] = 0; // cells without a link keep none
    std::vector<QString> kept{QString()};
    linkIds_.clear();
    linkText_ = 0;
    for (size_t id = 1; id < links_.size(); ++id) {
        if (!renumber[id])
            continue;
        renumber[id] = quint16(kept.size());
        linkIds_.insert(links_[id], renumber[id]);
        linkText_ += links_[id].size();
        kept.push_back(links_[id]);
    }
    links_ = std::move(kept);
    everyCell([&](TerminalCell& cell) { cell.link = renumber[cell.link]; });
}

void TerminalBuffer::resize(int rows, int columns, std::vector<TerminalPosition>& marks) {
    rows = qMax(1, rows);
    columns = qMax(1, columns);
    const TerminalCell blank;

    // The main screen: its rows in use join the scrollback's lines and are wrapped anew.
    int used = 0;
    for (int row = primary_.rows() - 1; row >= 0 && used == 0; --row) {
        for (const TerminalCell& cell : primary_.line(row).cells) {
            if (!isBlankCell(cell)) {
                used = row + 1;
                break;
            }
        }
    }
    const int history = scrollback_.size();
    std::vector<TerminalPosition> lineMarks;
    for (const TerminalPosition& mark : marks) {
        const int row = qBound(0, mark.row, primary_.rows() - 1);
        used = qMax(used, row + 1);
        lineMarks.push_back({history + row, qBound(0, mark.column, primary_.columns() - 1)});
    }
    // The lines from before the screen's last clearing are wrapped apart, to stay above it.
    const int kept =
        int(qBound(qint64(0), firstReturnableLine_ - scrollback_.dropped(), qint64(history)));
    std::vector<TerminalLine> keptLines;
    keptLines.reserve(size_t(kept));
    for (int i = 0; i < kept; ++i)
        keptLines.push_back(std::move(scrollback_.line(i)));
    std::vector<TerminalLine> lines;
    lines.reserve(size_t(history - kept + used));
    for (int i = kept; i < history; ++i)
        lines.push_back(std::move(scrollback_.line(i)));
    std::vector<TerminalLine> screenLines = primary_.takeLines();
    for (int row = 0; row < used; ++row)
        lines.push_back(std::move(screenLines[size_t(row)]));
    for (TerminalPosition& mark : lineMarks)
        mark.row -= kept;
    TerminalReflow flow = reflowLines(std::move(lines), columns, std::move(lineMarks));
    int keptRows = 0;
    if (kept > 0) {
        TerminalReflow keptFlow = reflowLines(std::move(keptLines), columns, {});
        keptRows = int(keptFlow.lines.size());
        flow.lines.insert(flow.lines.begin(), std::make_move_iterator(keptFlow.lines.begin()),
                          std::make_move_iterator(keptFlow.lines.end()));
        for (TerminalPosition& mark : flow.marks)
            mark.row += keptRows;
    }

    // The screen shows the last lines, and always the first mark's.
    const int total = int(flow.lines.size());
    int screenStart = qMax(keptRows, total - rows);
    if (!flow.marks.empty())
        screenStart = qMin(screenStart, flow.marks.front().row);
    const auto split = flow.lines.begin() + screenStart;
    std::vector<TerminalLine> above(std::make_move_iterator(flow.lines.begin()),
                                    std::make_move_iterator(split));
    std::vector<TerminalLine> shown(
        std::make_move_iterator(split),
        std::make_move_iterator(split + qMin(rows, total - screenStart)));
    scrollback_.assign(std::move(above));
    firstReturnableLine_ = lineNumberOfRow(0) - (screenStart - keptRows);
    primary_.setLines(rows, columns, std::move(shown), blank);
    for (size_t i = 0; i < marks.size(); ++i) {
        marks[i].row = qBound(0, flow.marks[i].row - screenStart, rows - 1);
        marks[i].column = qBound(0, flow.marks[i].column, columns - 1);
    }

    alternate_.setLines(rows, columns, alternate_.takeLines(), blank);
    damage_.everything = true;
}

void TerminalBuffer::touchRows(int first, int end, bool textChanged) {
    if (first >= end)
        return;
    if (damage_.firstRow < 0 || first < damage_.firstRow)
        damage_.firstRow = first;
    damage_.lastRow = qMax(damage_.lastRow, end - 1);
    if (textChanged) {
        const qint64 from = lineNumberOfRow(first);
        const qint64 to = lineNumberOfRow(end - 1);
        if (damage_.firstChangedLine < 0 || from < damage_.firstChangedLine)
            damage_.firstChangedLine = from;
        damage_.lastChangedLine = qMax(damage_.lastChangedLine, to);
    }
}

TerminalDamage TerminalBuffer::takeDamage() {
    return std::exchange(damage_, TerminalDamage());
}
