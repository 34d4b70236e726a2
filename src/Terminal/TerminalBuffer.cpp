/*
 * Holds the cells of both screens and the main screen's scrollback; every edit goes through the
 * current screen_'s lines, which may hold a fill that is owed rather than written (see
 * TerminalLine::fill, claim and settle). Each edit clips its rectangle to the screen, changes the
 * lines, blanks wide-character halves cut at its edges through repairEdges, and records in damage_
 * the rows and absolute line numbers it changed, which takeDamage hands out and resets.
 * Multi-code-point characters and OSC 8 addresses are stored once in tables whose numbers the
 * cells carry. Both tables free unused numbers by walking every cell, rationed so that a flood of
 * new entries cannot cost a walk each.
 */
#include "TerminalBuffer.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// combine leaves a character unchanged once it holds this many code points, so one cell's text
// stays bounded.
constexpr size_t maxClusterLength = 16;
// Link numbers are quint16 and 0 means no link, so at most 65534 addresses are numbered at once.
constexpr int maxLinks = 0xFFFF;
// The addresses of links take at most this many UTF-16 units (8 MiB).
constexpr qsizetype maxLinkText = 4 * 1024 * 1024;
// A sweep for unused link numbers walks the whole buffer, so a full table is swept only after
// enough new addresses came since the last sweep: a program cannot make every new link cost
// a sweep. An address counts 1, and 1 more per unit of its length.
constexpr qsizetype linkSweepDemand = 8192;
// For example, a 200-unit address counts 1 + 200 / 64 = 4 toward linkSweepDemand.
constexpr qsizetype linkDemandUnit = 64;

} // namespace

// Both screens start at the same size and screen_ starts on the main one.
TerminalBuffer::TerminalBuffer(int rows, int columns, int scrollbackLimit)
    : primary_(rows, columns)
    , alternate_(rows, columns)
    , scrollback_(scrollbackLimit) {}

// Switching to the screen already shown records no damage; a real switch repaints everything.
void TerminalBuffer::setAlternateActive(bool alternate) {
    TerminalScreen* next = alternate ? &alternate_ : &primary_;
    if (next == screen_)
        return;
    screen_ = next;
    damage_.everything = true;
}

// Each edge is bounded into the screen, bottom and right no lower than top and left, so an area
// lying off the screen comes back empty: on 24 rows, top 30 gives top = bottom = 24.
TerminalRect TerminalBuffer::clip(TerminalRect rect) const {
    rect.top = qBound(0, rect.top, rows());
    rect.bottom = qBound(rect.top, rect.bottom, rows());
    rect.left = qBound(0, rect.left, columns());
    rect.right = qBound(rect.left, rect.right, columns());
    return rect;
}

// repairWideHalves is asked about the cell on each side of the edge, columns edge - 1 and edge, in
// every row of the rectangle.
void TerminalBuffer::repairEdges(const TerminalRect& rect, bool atScreenEdges) {
    const bool left = atScreenEdges || rect.left > 0;
    const bool right = atScreenEdges || rect.right < columns();
    if (!left && !right)
        return;
    for (int row = rect.top; row < rect.bottom; ++row) {
        TerminalLine& edged = screen_->lazyLine(row);
        if (left)
            repairWideHalves(edged, rect.left - 1, rect.left + 1);
        if (right)
            repairWideHalves(edged, rect.right - 1, rect.right + 1);
    }
}

// The write's own ends may have cut a wide character; the row is marked only when it or its line
// number lies outside the damage already recorded.
void TerminalBuffer::wrote(int row, int first, int end) {
    TerminalLine& written = screen_->lazyLine(row);
    repairWideHalves(written, first - 1, first + 1);
    repairWideHalves(written, end - 1, end + 1);
    // Most writes land in a row already marked.
    const qint64 number = lineNumberOfRow(row);
    if (row < damage_.firstRow || row > damage_.lastRow || number < damage_.firstChangedLine ||
        number > damage_.lastChangedLine)
        touchRows(row, row + 1, true);
}

// Row -1 reaches the newest scrollback line only on the main screen and only when the scrollback
// holds a line; any other row off the screen is ignored.
void TerminalBuffer::setWrapped(int row) {
    if (row >= 0 && row < rows())
        screen_->lazyLine(row).wrapped = true;
    else if (row == -1 && !alternateActive() && scrollback_.size() > 0)
        scrollback_.line(scrollback_.size() - 1).wrapped = true;
}

// Without keepProtected, or when the row owes one unprotected cell over the whole range, the row
// is filled at once; when it owes one protected cell, nothing changes; otherwise each unprotected
// cell is replaced.
void TerminalBuffer::fill(const TerminalRect& area, const TerminalCell& cell, bool keepProtected) {
    const TerminalRect rect = clip(area);
    if (rect.isEmpty())
        return;
    for (int row = rect.top; row < rect.bottom; ++row) {
        TerminalLine& filled = screen_->lazyLine(row);
        const TerminalCell* same = filled.owedOver(rect.left, rect.right);
        if (!keepProtected || (same && !(same->attrs & CellAttribute::Protected))) {
            filled.fill(rect.left, rect.right, cell);
        } else if (!same) {
            filled.settle();
            for (int column = rect.left; column < rect.right; ++column) {
                TerminalCell& kept = filled.cells[size_t(column)];
                if (!(kept.attrs & CellAttribute::Protected))
                    kept = cell;
            }
        }
        // A row filled to its right end no longer goes on in the next one.
        if (rect.right == columns())
            filled.wrapped = false;
    }
    // Where every cell was written, none is half of a wide character at the screen's edge.
    repairEdges(rect, keepProtected);
    touchRows(rect.top, rect.bottom, true);
    if (!alternateActive() && rect.top == 0 && rect.left == 0 && rect.bottom == rows() &&
        rect.right == columns()) {
        // A fill of the whole main screen is a clearing: resize will not bring back lines above
        // row 0's current number.
        firstReturnableLine_ = lineNumberOfRow(0);
        // What the newest line went on with is gone.
        if (scrollback_.size() > 0)
            scrollback_.line(scrollback_.size() - 1).wrapped = false;
    }
}

// The count is cut to the region's height, so scrolling 50 rows of a 10-row region blanks it once.
void TerminalBuffer::scrollUp(const TerminalRect& area, int count, const TerminalCell& blank,
                              bool intoScrollback) {
    const TerminalRect rect = clip(area);
    count = qMin(count, rect.bottom - rect.top);
    if (rect.isEmpty() || count <= 0)
        return;
    if (rect.left == 0 && rect.right == columns()) {
        // Only a region that starts at row 0 of the main screen, and covers every column, feeds
        // the scrollback.
        TerminalScrollback* target =
            intoScrollback && !alternateActive() && rect.top == 0 ? &scrollback_ : nullptr;
        screen_->scrollUp(rect.top, rect.bottom, count, blank, target);
        if (target)
            damage_.linesScrolledOff += count;
        // For example, a 24-row screen scrolled by 1 into the scrollback: rows 0 to 22 are
        // repainted without their text counting as changed, and row 23 counts as new text.
        if (target && rect.bottom == rows()) {
            // The lines keep their numbers as they move: only the new ones changed.
            touchRows(0, rect.bottom - count, false);
            touchRows(rect.bottom - count, rect.bottom, true);
        } else {
            // With the scrollback grown, every row's line number moved, so rows below a shorter
            // region now stand at numbers whose text differs and the whole screen is marked.
            touchRows(target ? 0 : rect.top, target ? rows() : rect.bottom, true);
        }
        return;
    }
    shiftVertically(rect, count, blank);
}

// Lines never enter the scrollback this way; a region not spanning every column is shifted cell by
// cell.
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

// The row's owed cells in [first, end) are dropped rather than written, so the caller must write
// every cell of that range; the pointer is to column 0, indexed by column.
TerminalCell* TerminalBuffer::cellsFor(int row, int first, int end) {
    return screen_->lazyLine(row).claim(first, end);
}

// Width 2 owes the run as head and tail pairs, any other width as copies of the one cell.
void TerminalBuffer::writeRun(int row, int first, int end, const TerminalCell& cell, int width) {
    if (width == 2)
        screen_->lazyLine(row).fillWide(first, end, cell);
    else
        screen_->lazyLine(row).fill(first, end, cell);
    wrote(row, first, end);
}

void TerminalBuffer::shiftVertically(const TerminalRect& rect, int shift,
                                     const TerminalCell& blank) {
    // A shift as tall as the region leaves no row to move, so the region is blanked by fill.
    if (qAbs(shift) < rect.bottom - rect.top)
        screen_->shiftColumns(rect.top, rect.bottom, rect.left, rect.right, shift, blank);
    else
        fill(rect, blank);
    // Cells move only up or down: a character at the screen's edge stays whole, and only the
    // edges between margins are read, one end of each row instead of both.
    repairEdges(rect, false);
    touchRows(rect.top, rect.bottom, true);
}

void TerminalBuffer::scrollLeft(const TerminalRect& area, int count, const TerminalCell& blank) {
    shiftHorizontally(area, count, blank);
}

void TerminalBuffer::scrollRight(const TerminalRect& area, int count, const TerminalCell& blank) {
    shiftHorizontally(area, -count, blank);
}

// Positive shift moves cells left, negative right; the count is cut to the region's width.
void TerminalBuffer::shiftHorizontally(const TerminalRect& area, int shift,
                                       const TerminalCell& blank) {
    const TerminalRect rect = clip(area);
    const int count = qMin(qAbs(shift), rect.right - rect.left);
    if (rect.isEmpty() || count <= 0)
        return;
    // width is the number of cells per row that survive the shift: columns 10 to 20 shifted by 3
    // keep 7.
    const int width = rect.right - rect.left - count;
    for (int row = rect.top; row < rect.bottom; ++row) {
        TerminalLine& shifted = screen_->lazyLine(row);
        // All blanks coming in, or cells all alike moving: only the blanks are written.
        if (width == 0 || shifted.owedOver(rect.left, rect.right)) {
            // Blanks enter on the right for a left shift, at rect.left + width, and on the left
            // otherwise.
            const int first = shift > 0 ? rect.left + width : rect.left;
            shifted.fill(first, first + count, blank);
            continue;
        }
        shifted.settle();
        TerminalCell* cells = shifted.cells.data();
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
    // A rectangle zero cells wide still has each of its rows repaired on both sides of the seam.
    repairEdges({rect.top, seam, rect.bottom, seam});
    touchRows(rect.top, rect.bottom, true);
}

// source is first clipped, then cut to the size of its destination's part on the screen: five rows
// copied to row 22 of a 24-row screen keep their first two.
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
    // Row by row straight into place, in the order that reads each source row before it is
    // overwritten: a copy over a screen of text costs one pass over its cells.
    const bool upwards = target.top > source.top;
    for (int n = 0; n < height; ++n) {
        const int i = upwards ? height - 1 - n : n;
        TerminalLine& from = screen_->lazyLine(source.top + i);
        TerminalLine& to = screen_->lazyLine(target.top + i);
        // A source row owing one cell over the range is copied as a fill, without writing out its
        // cells.
        if (const TerminalCell* same = from.owedOver(source.left, source.right)) {
            const TerminalCell cell = *same;
            to.fill(target.left, target.right, cell);
            continue;
        }
        from.settle();
        const TerminalCell* first = from.cells.data() + source.left;
        TerminalCell* into = to.claim(target.left, target.right) + target.left;
        // The same row may overlap itself.
        std::memmove(static_cast<void*>(into), first, size_t(width) * sizeof(TerminalCell));
    }
    repairEdges(target);
    touchRows(target.top, target.bottom, true);
}

// An empty scrollback records no damage.
void TerminalBuffer::clearScrollback() {
    if (scrollback_.size() == 0)
        return;
    scrollback_.clear();
    damage_.everything = true;
}

// The result is either the code point itself or ClusterBit with an index into clusters_; an empty
// cell (0) takes no mark.
char32_t TerminalBuffer::combine(char32_t ch, char32_t mark) {
    if (ch == 0)
        return ch;
    std::u32string text = ch & TerminalCell::ClusterBit ? clusters_[ch & ~TerminalCell::ClusterBit]
                                                        : std::u32string(1, ch);
    if (text.size() >= maxClusterLength)
        return ch;
    text += mark;
    // The same sequence always gets the same number, so equal cells compare equal.
    if (const auto found = clusterIds_.find(text); found != clusterIds_.end())
        return TerminalCell::ClusterBit | found->second;
    // Unused numbers are looked for only when none are free and the table has reached
    // clusterRoom_.
    if (freeClusters_.empty() && clusters_.size() >= clusterRoom_)
        sweepClusters();
    quint32 id;
    if (freeClusters_.empty()) {
        id = quint32(clusters_.size());
        clusters_.push_back(text);
    } else {
        id = freeClusters_.back();
        freeClusters_.pop_back();
        clusters_[id] = text;
    }
    clusterIds_.emplace(std::move(text), id);
    return TerminalCell::ClusterBit | id;
}

// Runs only when freeClusters_ is empty, so no number is freed twice; every text that no cell of
// either screen or the scrollback shows is emptied and its number freed.
void TerminalBuffer::sweepClusters() {
    std::vector<bool> used(clusters_.size(), false);
    forEachCell([&](const TerminalCell& cell) {
        if (cell.ch & TerminalCell::ClusterBit)
            used[cell.ch & ~TerminalCell::ClusterBit] = true;
    });
    for (size_t id = 0; id < clusters_.size(); ++id) {
        if (used[id])
            continue;
        clusterIds_.erase(clusters_[id]);
        clusters_[id] = std::u32string();
        freeClusters_.push_back(quint32(id));
    }
    // The next sweep waits until the table has grown by clusterSweepInterval past the entries
    // still used: 65536 entries with 60000 used set the mark at 125536, and the 5536 freed numbers
    // are handed out first.
    clusterRoom_ = clusters_.size() - freeClusters_.size() + clusterSweepInterval;
}

// A cluster number is looked up in clusters_; any other nonzero value is a single code point.
QString TerminalBuffer::text(char32_t ch) const {
    if (ch & TerminalCell::ClusterBit) {
        const std::u32string& cluster = clusters_[ch & ~TerminalCell::ClusterBit];
        return QString::fromUcs4(cluster.data(), qsizetype(cluster.size()));
    }
    return ch == 0 ? QString() : QString::fromUcs4(&ch, 1);
}

// Visits the scrollback and both screens, whichever is shown; cells kept elsewhere, such as pens,
// are not visited.
template <typename F> void TerminalBuffer::forEachCell(F&& f) {
    for (int i = 0; i < scrollback_.size(); ++i)
        for (TerminalCell& cell : scrollback_.line(i).cells)
            f(cell);
    for (TerminalScreen* s : {&primary_, &alternate_})
        for (int row = 0; row < s->rows(); ++row)
            for (TerminalCell& cell : s->line(row).cells)
                f(cell);
}

// A known address returns its number and adds no demand; a new one is weighed against the room
// before it is stored.
quint16 TerminalBuffer::linkId(const QString& uri, std::initializer_list<TerminalCell*> pens) {
    if (const auto found = linkIds_.constFind(uri); found != linkIds_.constEnd())
        return found.value();
    linkDemand_ += 1 + uri.size() / linkDemandUnit;
    const auto fits = [&] {
        return int(links_.size()) < maxLinks && linkText_ + uri.size() <= maxLinkText;
    };
    // A sweep needs both a full table and enough demand since the last one; the demand resets only
    // when a sweep runs.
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

// Numbers are compacted in their old order, so a later sweep and the cells agree; every cell, pens
// included, is renumbered in the second pass.
void TerminalBuffer::sweepLinks(std::initializer_list<TerminalCell*> pens) {
    // Numbers of links no longer shown anywhere are given out again.
    const auto everyCell = [&](auto&& f) {
        forEachCell(f);
        for (TerminalCell* pen : pens) {
            if (pen)
                f(*pen);
        }
    };
    // First pass: renumber holds 1 for each number some cell uses; second pass turns that into the
    // new number.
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

// The main screen's rows down to its last non-blank one, or to the lowest mark, are reflowed with
// the scrollback to the new width.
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
        // Marks are moved into the row numbering of scrollback followed by screen.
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
    // The screen starts no higher than the lines after the clearing and low enough to show the
    // last lines, but is pulled up to keep the first mark's row on it.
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
    // Row 0's new number minus the reflowed lines above the screen that follow the kept block.
    firstReturnableLine_ = lineNumberOfRow(0) - (screenStart - keptRows);
    primary_.setLines(rows, columns, std::move(shown), blank);
    for (size_t i = 0; i < marks.size(); ++i) {
        marks[i].row = qBound(0, flow.marks[i].row - screenStart, rows - 1);
        marks[i].column = qBound(0, flow.marks[i].column, columns - 1);
    }

    // The alternate screen keeps its lines, cut or padded to the new size, without a reflow.
    alternate_.setLines(rows, columns, alternate_.takeLines(), blank);
    damage_.everything = true;
}

// Rows widen the recorded row range; with textChanged, their absolute line numbers also widen the
// changed-line range. An empty range records nothing.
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

// The damage is handed over and a fresh, empty record starts.
TerminalDamage TerminalBuffer::takeDamage() {
    return std::exchange(damage_, TerminalDamage());
}
