/*
 * Keeps its own screens and scrollback, built from libvterm's state-layer callbacks. Bytes go
 * through the ControlSequenceFilter, which passes most of them to vterm_input_write and handles
 * device-attributes requests, OSC strings and faint changes itself; libvterm then calls back into
 * Private, in the same call, to place glyphs, scroll, erase and set the pen and terminal
 * properties. Each change marks rows and absolute line numbers in a TerminalDamage record, which a
 * view collects with takeDamage(). Multi-code-point cells and hyperlink addresses are stored in
 * tables and kept in cells as numbers. A resize rewraps the primary screen's used rows together
 * with the scrollback.
 */
#include "TerminalEmulator.h"

#include "platform/terminal/ControlSequenceFilter.h"
#include "platform/terminal/TerminalReflow.h"
#include "platform/terminal/TerminalScreen.h"
#include "platform/terminal/TerminalScrollback.h"

#include <QHash>
#include <string>
#include <unordered_map>

namespace {

// Up to 65536 cluster numbers are given out; beyond that, a cluster is stored as its first code
// point alone.
constexpr int maxClusters = 1 << 16;
// Link numbers must fit a cell's quint16, with 0 meaning no link.
constexpr int maxLinks = 0xFFFF;

// Default colours become CellColor::Default, indexed ones keep their palette index, and all others
// become RGB.
quint32 packColor(const VTermColor& color, bool background) {
    if (background ? VTERM_COLOR_IS_DEFAULT_BG(&color) : VTERM_COLOR_IS_DEFAULT_FG(&color))
        return CellColor::Default;
    if (VTERM_COLOR_IS_INDEXED(&color))
        return CellColor::indexed(color.indexed.idx);
    return CellColor::rgb(color.rgb.red, color.rgb.green, color.rgb.blue);
}

void setFlag(quint16& attrs, quint16 flag, bool on) {
    attrs = on ? (attrs | flag) : (attrs & ~flag);
}

// A cell whose wide partner went: it keeps its colours and shows nothing.
void orphan(TerminalCell& cell) {
    cell.ch = 0;
    cell.attrs &= ~(CellAttribute::Wide | CellAttribute::WideTail);
}

} // namespace

// Private is both the filter's sink and the target of libvterm's callbacks, so passThrough() feeds
// libvterm directly and libvterm's callbacks land back here.
struct TerminalEmulator::Private final : ControlSequenceFilter::Sink {
    struct Callbacks;

    Private(TerminalEmulator* owner, int rows, int columns);
    ~Private();

    // ControlSequenceFilter::Sink
    void passThrough(QByteArrayView bytes) override {
        vterm_input_write(vt, bytes.data(), size_t(bytes.size()));
    }
    void deviceAttributes(bool secondary) override;
    void faint(bool on) override { setFlag(pen.attrs, CellAttribute::Dim, on); }
    void operatingSystemCommand(QByteArrayView content) override;

    // libvterm state callbacks
    int putGlyph(const VTermGlyphInfo* info, VTermPos pos);
    int moveCursor(VTermPos pos, int visible);
    int scrollRect(VTermRect rect, int downward, int rightward);
    int moveRect(VTermRect dest, VTermRect src);
    int erase(VTermRect rect, int selective);
    int setPenAttribute(VTermAttr attr, const VTermValue* value);
    int setTermProp(VTermProp prop, const VTermValue* value);
    int resize(int rows, int columns, VTermPos* delta);

    bool clip(VTermRect& rect) const;
    TerminalCell eraseCell() const;
    qint64 lineNumberOfRow(int row) const;
    void touchRow(int row) { touchRows(row, row + 1, true); }
    void touchRows(int first, int end, bool textChanged);
    char32_t cluster(const uint32_t* chars);
    quint16 linkId(const QString& uri);
    void compactLinks();
    template <typename F> void forEachCell(F&& f);

    TerminalEmulator* q;
    VTerm* vt;
    VTermState* state;
    ControlSequenceFilter filter{*this};
    TerminalScreen primary;
    TerminalScreen alternate;
    TerminalScreen* screen = &primary;
    TerminalScrollback scrollback{scrollbackLimit};
    TerminalCell pen;
    TerminalDamage damage;
    bool wrapPending = false; // the last character filled the row's last column

    // clusters maps a number to its text, and clusterIds maps the text back. Numbers are never
    // reused, so cellText() can always look them up.
    std::vector<std::u32string> clusters;
    std::unordered_map<std::u32string, quint32> clusterIds;
    // links[0] is the empty address, so a cell whose link is 0 has none.
    std::vector<QString> links{QString()};
    QHash<QString, quint16> linkIds;

    MouseMode mouseMode = MouseMode::None;
    CursorShape cursorShape = CursorShape::Block;
    bool reverseVideo = false;
    int cursorRow = 0;
    int cursorColumn = 0;
    bool cursorVisible = true;
    bool cursorBlink = true;
    QString title;
};

// libvterm's callbacks, handed on to the members above.
struct TerminalEmulator::Private::Callbacks {
    static Private* self(void* user) { return static_cast<Private*>(user); }
    static int putGlyph(VTermGlyphInfo* info, VTermPos pos, void* user) {
        return self(user)->putGlyph(info, pos);
    }
    static int moveCursor(VTermPos pos, VTermPos, int visible, void* user) {
        return self(user)->moveCursor(pos, visible);
    }
    static int scrollRect(VTermRect rect, int downward, int rightward, void* user) {
        return self(user)->scrollRect(rect, downward, rightward);
    }
    static int moveRect(VTermRect dest, VTermRect src, void* user) {
        return self(user)->moveRect(dest, src);
    }
    static int erase(VTermRect rect, int selective, void* user) {
        return self(user)->erase(rect, selective);
    }
    static int initPen(void* user) {
        self(user)->pen = TerminalCell();
        return 1;
    }
    static int setPenAttr(VTermAttr attr, VTermValue* value, void* user) {
        return self(user)->setPenAttribute(attr, value);
    }
    static int setTermProp(VTermProp prop, VTermValue* value, void* user) {
        return self(user)->setTermProp(prop, value);
    }
    static int bell(void* user) {
        Q_EMIT self(user)->q->bell();
        return 1;
    }
    static int resize(int rows, int columns, VTermPos* delta, void* user) {
        return self(user)->resize(rows, columns, delta);
    }
    // Returning 1 lets libvterm go on; line attributes are not kept.
    static int setLineInfo(int, const VTermLineInfo*, const VTermLineInfo*, void*) { return 1; }
    static void output(const char* bytes, size_t length, void* user) {
        Q_EMIT self(user)->q->output(QByteArray(bytes, qsizetype(length)));
    }

    // VTermStateCallbacks is filled by position, so this order has to follow that struct.
    static constexpr VTermStateCallbacks state = {
        putGlyph,   moveCursor,  scrollRect, moveRect, erase,       initPen,
        setPenAttr, setTermProp, bell,       resize,   setLineInfo,
    };
};

TerminalEmulator::Private::Private(TerminalEmulator* owner, int rows, int columns)
    : q(owner)
    , vt(vterm_new(qMax(1, rows), qMax(1, columns)))
    , state(vterm_obtain_state(vt))
    , primary(rows, columns)
    , alternate(rows, columns) {
    vterm_set_utf8(vt, 1);
    vterm_output_set_callback(vt, Callbacks::output, this);
    vterm_state_set_callbacks(state, &Callbacks::state, this);
    // The reset may already reach the callbacks and mark damage, so the record is cleared and a
    // new emulator starts with none.
    vterm_state_reset(state, 1);
    damage = TerminalDamage();
}

TerminalEmulator::Private::~Private() {
    vterm_free(vt);
}

void TerminalEmulator::Private::deviceAttributes(bool secondary) {
    // The CSI is one 0x9B byte after the program asked for 8-bit controls, and ESC [ otherwise.
    // Both answer texts are fixed.
    QByteArray answer = filter.eightBitControls() ? QByteArray(1, char(0x9B)) : "\x1b[";
    answer += secondary ? ">65;20;1c" : "?65;4;1;2;6;21;22;17;28c";
    Q_EMIT q->output(answer);
}

void TerminalEmulator::Private::operatingSystemCommand(QByteArrayView content) {
    // Only OSC 0, 2 and 8 are handled. A string without ';' or with any other number is ignored,
    // and the title is emitted only when it changes.
    const qsizetype separator = content.indexOf(';');
    if (separator < 0)
        return;
    const QByteArrayView command = content.first(separator);
    const QByteArrayView argument = content.sliced(separator + 1);
    if (command == "0" || command == "2") {
        const QString text = QString::fromUtf8(argument);
        if (text != title) {
            title = text;
            Q_EMIT q->titleChanged(title);
        }
    } else if (command == "8") {
        // OSC 8 ; parameters ; address: cells written from here on carry the link.
        const qsizetype uriStart = argument.indexOf(';');
        // Without a second ';' the OSC 8 is ignored and the pen's link stays as it was. In "8;;",
        // the address after the second ';' is empty, so the link ends.
        if (uriStart < 0)
            return;
        const QByteArrayView uri = argument.sliced(uriStart + 1);
        pen.link = uri.isEmpty() ? 0 : linkId(QString::fromUtf8(uri));
    }
}

qint64 TerminalEmulator::Private::lineNumberOfRow(int row) const {
    return scrollback.dropped() + scrollback.size() + row;
}

void TerminalEmulator::Private::touchRows(int first, int end, bool textChanged) {
    // Widens the damaged rows to include [first, end). When text changed, it widens the changed
    // absolute lines too. A negative start means nothing is marked yet. Cursor changes pass false,
    // so only their rows are redrawn.
    if (first >= end)
        return;
    if (damage.firstRow < 0 || first < damage.firstRow)
        damage.firstRow = first;
    damage.lastRow = qMax(damage.lastRow, end - 1);
    if (textChanged) {
        const qint64 from = lineNumberOfRow(first);
        const qint64 to = lineNumberOfRow(end - 1);
        if (damage.firstChangedLine < 0 || from < damage.firstChangedLine)
            damage.firstChangedLine = from;
        damage.lastChangedLine = qMax(damage.lastChangedLine, to);
    }
}

bool TerminalEmulator::Private::clip(VTermRect& rect) const {
    // Clamps the rectangle to the current screen, keeping end no less than start, and reports
    // whether anything is left. A rectangle from row 5 to row 2 becomes 5 to 5, which is empty.
    rect.start_row = qBound(0, rect.start_row, screen->rows());
    rect.end_row = qBound(rect.start_row, rect.end_row, screen->rows());
    rect.start_col = qBound(0, rect.start_col, screen->columns());
    rect.end_col = qBound(rect.start_col, rect.end_col, screen->columns());
    return rect.start_row < rect.end_row && rect.start_col < rect.end_col;
}

TerminalCell TerminalEmulator::Private::eraseCell() const {
    // Erased cells take the background of the pen, as in xterm.
    TerminalCell cell;
    cell.bg = pen.bg;
    return cell;
}

char32_t TerminalEmulator::Private::cluster(const uint32_t* chars) {
    // Collects up to VTERM_MAX_CHARS_PER_CELL code points, stopping at the first zero. It returns
    // the number already given to that text or a new one, tagged with ClusterBit to tell it from a
    // single code point.
    std::u32string text;
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && chars[i]; ++i)
        text += char32_t(chars[i]);
    const auto found = clusterIds.find(text);
    if (found != clusterIds.end())
        return TerminalCell::ClusterBit | found->second;
    if (int(clusters.size()) >= maxClusters)
        return text.front();
    const auto id = quint32(clusters.size());
    clusters.push_back(text);
    clusterIds.emplace(std::move(text), id);
    return TerminalCell::ClusterBit | id;
}

template <typename F> void TerminalEmulator::Private::forEachCell(F&& f) {
    // Visits the scrollback, both screens and the pen: every place a link number can be held.
    for (int i = 0; i < scrollback.size(); ++i)
        for (TerminalCell& cell : scrollback.line(i).cells)
            f(cell);
    for (TerminalScreen* s : {&primary, &alternate})
        for (int row = 0; row < s->rows(); ++row)
            for (TerminalCell& cell : s->line(row).cells)
                f(cell);
    f(pen);
}

quint16 TerminalEmulator::Private::linkId(const QString& uri) {
    // Returns the number of a known address or gives out a new one. A full table is compacted
    // first, and if it is still full the cell gets 0, which means no link.
    if (const auto found = linkIds.constFind(uri); found != linkIds.constEnd())
        return found.value();
    if (int(links.size()) >= maxLinks)
        compactLinks();
    if (int(links.size()) >= maxLinks)
        return 0;
    const auto id = quint16(links.size());
    links.push_back(uri);
    linkIds.insert(uri, id);
    return id;
}

void TerminalEmulator::Private::compactLinks() {
    // Numbers of links no longer shown anywhere are given out again.
    std::vector<quint16> renumber(links.size(), 0);
    // The first pass marks every number in use, with renumber used as the mark. The loop then
    // gives kept addresses consecutive numbers from 1 in their old order, and the last pass
    // rewrites every cell. With links 1, 2 and 3 and only 1 and 3 in use, 3 becomes 2.
    forEachCell([&](TerminalCell& cell) { renumber[cell.link] = 1; });
    std::vector<QString> kept{QString()};
    linkIds.clear();
    for (size_t id = 1; id < links.size(); ++id) {
        if (!renumber[id])
            continue;
        renumber[id] = quint16(kept.size());
        linkIds.insert(links[id], renumber[id]);
        kept.push_back(links[id]);
    }
    links = std::move(kept);
    forEachCell([&](TerminalCell& cell) { cell.link = renumber[cell.link]; });
}

int TerminalEmulator::Private::putGlyph(const VTermGlyphInfo* info, VTermPos pos) {
    // Positions off the screen are ignored. A wide character in the last column is stored one
    // column wide, because its tail has nowhere to go.
    const int columns = screen->columns();
    if (pos.row < 0 || pos.row >= screen->rows() || pos.col < 0 || pos.col >= columns)
        return 1;
    TerminalCell* cells = screen->line(pos.row).cells.data();
    const int width = info->width == 2 && pos.col + 1 < columns ? 2 : 1;
    const int end = pos.col + width;

    // Whatever wide character this one cuts in half goes entirely.
    if ((cells[pos.col].attrs & CellAttribute::WideTail) && pos.col > 0)
        orphan(cells[pos.col - 1]);
    // Writing over the head of a wide character leaves its tail at end, which is orphaned too.
    if (end < columns && (cells[end].attrs & CellAttribute::WideTail))
        orphan(cells[end]);

    TerminalCell cell = pen;
    // A cell with more than one code point goes through the cluster table, and a single code point
    // is stored as itself.
    cell.ch = info->chars[0] && info->chars[1] ? cluster(info->chars) : char32_t(info->chars[0]);
    if (info->protected_cell)
        cell.attrs |= CellAttribute::Protected;
    if (width == 2) {
        TerminalCell tail = cell;
        tail.ch = 0;
        tail.attrs |= CellAttribute::WideTail;
        cell.attrs |= CellAttribute::Wide;
        cells[pos.col + 1] = tail;
    }
    cells[pos.col] = cell;

    // A character at the start of a row right after one in the last column, with no cursor
    // movement between, is libvterm's automatic wrap: the row above goes on in this one.
    if (wrapPending && pos.col == 0) {
        // On the top row, the row above is the newest scrollback line, and only the primary screen
        // has one.
        if (pos.row > 0)
            screen->line(pos.row - 1).wrapped = true;
        else if (screen == &primary && scrollback.size() > 0)
            scrollback.line(scrollback.size() - 1).wrapped = true;
    }
    // A glyph reaching the last column arms the wrap check for the next glyph.
    wrapPending = end >= columns;
    // Most characters land in a row already marked.
    if (pos.row < damage.firstRow || pos.row > damage.lastRow) {
        touchRow(pos.row);
    } else {
        // Inside the damaged rows, the row is marked again only when its line number lies outside
        // the changed lines, so most glyphs cost only these comparisons.
        const qint64 number = lineNumberOfRow(pos.row);
        if (number < damage.firstChangedLine || number > damage.lastChangedLine)
            touchRow(pos.row);
    }
    return 1;
}

int TerminalEmulator::Private::moveCursor(VTermPos pos, int visible) {
    // Any move to a column other than the last clears wrapPending, so text written after an
    // explicit move to column 0 is not taken for a wrap. The old cursor row and the new one are
    // both redrawn, with no change of text.
    if (wrapPending && pos.col != screen->columns() - 1)
        wrapPending = false;
    touchRows(cursorRow, cursorRow + 1, false);
    cursorRow = qBound(0, pos.row, screen->rows() - 1);
    cursorColumn = qBound(0, pos.col, screen->columns() - 1);
    cursorVisible = visible;
    touchRows(cursorRow, cursorRow + 1, false);
    return 1;
}

int TerminalEmulator::Private::scrollRect(VTermRect rect, int downward, int rightward) {
    if (!clip(rect))
        return 1;
    // Returning 0 tells libvterm the scroll was not done here.
    if (rightward != 0 || rect.start_col != 0 || rect.end_col != screen->columns())
        return 0; // libvterm carries it out cell by cell through moveRect() and erase()
    const TerminalCell blank = eraseCell();
    const bool wholeScreen = rect.start_row == 0 && rect.end_row == screen->rows();
    // Rows scrolled off the top of the primary screen go to the scrollback. Other regions, and the
    // alternate screen, simply lose them.
    if (downward > 0) {
        TerminalScrollback* target =
            screen == &primary && rect.start_row == 0 ? &scrollback : nullptr;
        // The count is capped at the region's height, so scrolling 50 lines in a 24-row region
        // moves 24.
        const int count = qMin(downward, rect.end_row - rect.start_row);
        screen->scrollUp(rect.start_row, rect.end_row, count, blank, target);
        if (target)
            damage.linesScrolledOff += count;
        if (target && wholeScreen) {
            // The lines keep their numbers as they move: only the new ones changed.
            touchRows(0, rect.end_row - count, false);
            touchRows(rect.end_row - count, rect.end_row, true);
        } else {
            // When lines go to the scrollback, every row on screen changes line number, so all
            // rows are marked. Without the scrollback, only the region is marked.
            touchRows(target ? 0 : rect.start_row, target ? screen->rows() : rect.end_row, true);
        }
    } else if (downward < 0) {
        // Scrolling down never touches the scrollback.
        screen->scrollDown(rect.start_row, rect.end_row, -downward, blank);
        touchRows(rect.start_row, rect.end_row, true);
    }
    return 1;
}

int TerminalEmulator::Private::moveRect(VTermRect dest, VTermRect src) {
    if (!clip(src) || !clip(dest))
        return 1;
    // Copies the size the two rectangles share, row by row. It takes rows from the top when moving
    // up and from the bottom when moving down, so no source row is overwritten before it is read.
    // Each row goes through buffer because the columns can overlap too.
    const int height = qMin(src.end_row - src.start_row, dest.end_row - dest.start_row);
    const int width = qMin(src.end_col - src.start_col, dest.end_col - dest.start_col);
    const bool upward = dest.start_row <= src.start_row;
    std::vector<TerminalCell> buffer;
    for (int i = 0; i < height; ++i) {
        const int offset = upward ? i : height - 1 - i;
        const TerminalCell* from = screen->line(src.start_row + offset).cells.data();
        buffer.assign(from + src.start_col, from + src.start_col + width);
        TerminalCell* to = screen->line(dest.start_row + offset).cells.data();
        std::copy(buffer.begin(), buffer.end(), to + dest.start_col);
    }
    touchRows(dest.start_row, dest.start_row + height, true);
    return 1;
}

int TerminalEmulator::Private::erase(VTermRect rect, int selective) {
    if (!clip(rect))
        return 1;
    // Erased cells take the pen's background, and a selective erase leaves protected cells. A wide
    // character cut by either edge loses its other half.
    const TerminalCell blank = eraseCell();
    const int columns = screen->columns();
    for (int row = rect.start_row; row < rect.end_row; ++row) {
        TerminalLine& line = screen->line(row);
        TerminalCell* cells = line.cells.data();
        if (rect.start_col > 0 && (cells[rect.start_col].attrs & CellAttribute::WideTail))
            orphan(cells[rect.start_col - 1]);
        if (rect.end_col < columns && (cells[rect.end_col].attrs & CellAttribute::WideTail))
            orphan(cells[rect.end_col]);
        for (int col = rect.start_col; col < rect.end_col; ++col) {
            if (!selective || !(cells[col].attrs & CellAttribute::Protected))
                cells[col] = blank;
        }
        if (rect.end_col == columns)
            line.wrapped = false;
    }
    touchRows(rect.start_row, rect.end_row, true);
    return 1;
}

int TerminalEmulator::Private::setPenAttribute(VTermAttr attr, const VTermValue* value) {
    using namespace CellAttribute;
    switch (attr) {
    case VTERM_ATTR_BOLD:
        setFlag(pen.attrs, Bold, value->boolean);
        break;
    case VTERM_ATTR_UNDERLINE:
        // Value 1 or 3 sets single underline and 2 sets double. Any other value, 0 among them,
        // clears both.
        setFlag(pen.attrs, Underline, value->number == 1 || value->number == 3);
        setFlag(pen.attrs, DoubleUnderline, value->number == 2);
        break;
    case VTERM_ATTR_ITALIC:
        setFlag(pen.attrs, Italic, value->boolean);
        break;
    case VTERM_ATTR_BLINK:
        setFlag(pen.attrs, Blink, value->boolean);
        break;
    case VTERM_ATTR_REVERSE:
        setFlag(pen.attrs, Reverse, value->boolean);
        break;
    case VTERM_ATTR_STRIKE:
        setFlag(pen.attrs, Strike, value->boolean);
        break;
    case VTERM_ATTR_FOREGROUND:
        pen.fg = packColor(value->color, false);
        break;
    case VTERM_ATTR_BACKGROUND:
        pen.bg = packColor(value->color, true);
        break;
    default:
        break;
    }
    return 1;
}

int TerminalEmulator::Private::setTermProp(VTermProp prop, const VTermValue* value) {
    switch (prop) {
    case VTERM_PROP_CURSORVISIBLE:
        cursorVisible = value->boolean;
        touchRows(cursorRow, cursorRow + 1, false);
        break;
    case VTERM_PROP_CURSORBLINK:
        cursorBlink = value->boolean;
        break;
    case VTERM_PROP_CURSORSHAPE:
        cursorShape = value->number == VTERM_PROP_CURSORSHAPE_UNDERLINE  ? CursorShape::Underline
                      : value->number == VTERM_PROP_CURSORSHAPE_BAR_LEFT ? CursorShape::Bar
                                                                         : CursorShape::Block;
        touchRows(cursorRow, cursorRow + 1, false);
        break;
    case VTERM_PROP_ALTSCREEN: {
        TerminalScreen* next = value->boolean ? &alternate : &primary;
        if (next != screen) {
            // Entering the alternate screen clears it with default cells, not with the pen's
            // background.
            if (next == &alternate)
                alternate.clear(TerminalCell());
            screen = next;
            wrapPending = false;
            // A screen switch, like reverse video, makes every row be redrawn.
            damage.everything = true;
        }
        break;
    }
    case VTERM_PROP_REVERSE:
        reverseVideo = value->boolean;
        damage.everything = true;
        break;
    case VTERM_PROP_MOUSE:
        mouseMode = value->number == VTERM_PROP_MOUSE_CLICK  ? MouseMode::Click
                    : value->number == VTERM_PROP_MOUSE_DRAG ? MouseMode::Drag
                    : value->number == VTERM_PROP_MOUSE_MOVE ? MouseMode::Move
                                                             : MouseMode::None;
        break;
    default:
        break;
    }
    return 1;
}

int TerminalEmulator::Private::resize(int rows, int columns, VTermPos* delta) {
    // libvterm calls this from vterm_set_size(). The primary screen's rows are joined with the
    // scrollback, down to the last non-blank row or down to the cursor's row when the primary
    // screen is shown and the cursor is lower. reflowLines() rewraps them to the new width, and
    // they are split again between screen and scrollback. The alternate screen is only cut or
    // padded.
    const TerminalCell blank;
    const bool tracking = screen == &primary;

    // The main screen: its rows in use join the scrollback's lines and are wrapped anew.
    int used = 0;
    // Scans up from the bottom for the last row holding a non-blank cell. The blank rows below it
    // are not carried into the scrollback.
    for (int row = primary.rows() - 1; row >= 0 && used == 0; --row) {
        for (const TerminalCell& cell : primary.line(row).cells) {
            if (!isBlankCell(cell)) {
                used = row + 1;
                break;
            }
        }
    }
    if (tracking)
        used = qMax(used, cursorRow + 1);
    std::vector<TerminalLine> lines;
    lines.reserve(size_t(scrollback.size() + used));
    for (int i = 0; i < scrollback.size(); ++i)
        lines.push_back(std::move(scrollback.line(i)));
    const int cursorLine = tracking ? int(lines.size()) + cursorRow : -1;
    std::vector<TerminalLine> screenLines = primary.takeLines();
    for (int row = 0; row < used; ++row)
        lines.push_back(std::move(screenLines[size_t(row)]));
    TerminalReflow flow = reflowLines(std::move(lines), columns, cursorLine, cursorColumn);

    // The screen shows the last lines, and always the cursor's.
    const int total = int(flow.lines.size());
    int screenStart = qMax(0, total - rows);
    if (tracking)
        screenStart = qMin(screenStart, flow.cursorLine);
    const auto split = flow.lines.begin() + screenStart;
    std::vector<TerminalLine> above(std::make_move_iterator(flow.lines.begin()),
                                    std::make_move_iterator(split));
    std::vector<TerminalLine> shown(
        std::make_move_iterator(split),
        std::make_move_iterator(split + qMin(rows, total - screenStart)));
    scrollback.assign(std::move(above));
    primary.setLines(rows, columns, std::move(shown), blank);

    alternate.setLines(rows, columns, alternate.takeLines(), blank);

    if (tracking) {
        // delta tells libvterm how far its cursor moves. When the alternate screen is shown,
        // libvterm's own delta is kept and only clamped.
        delta->row = (flow.cursorLine - screenStart) - cursorRow;
        delta->col = flow.cursorColumn - cursorColumn;
    }
    cursorRow = qBound(0, cursorRow + delta->row, rows - 1);
    cursorColumn = qBound(0, cursorColumn + delta->col, columns - 1);
    wrapPending = false;
    damage.everything = true;
    return 1;
}

TerminalEmulator::TerminalEmulator(int rows, int columns, QObject* parent)
    : QObject(parent)
    , d(std::make_unique<Private>(this, rows, columns)) {}

TerminalEmulator::~TerminalEmulator() = default;

void TerminalEmulator::feed(QByteArrayView bytes) {
    d->filter.feed(bytes);
}

void TerminalEmulator::resize(int rows, int columns) {
    // The same size does nothing. Otherwise vterm_set_size() calls back into Private::resize(),
    // which does the work.
    rows = qMax(1, rows);
    columns = qMax(1, columns);
    if (rows == this->rows() && columns == this->columns())
        return;
    vterm_set_size(d->vt, rows, columns);
}

int TerminalEmulator::rows() const {
    return d->screen->rows();
}
int TerminalEmulator::columns() const {
    return d->screen->columns();
}

void TerminalEmulator::sendKey(VTermKey key, VTermModifier modifiers) {
    vterm_keyboard_key(d->vt, key, modifiers);
}

void TerminalEmulator::sendCharacter(char32_t character, VTermModifier modifiers) {
    vterm_keyboard_unichar(d->vt, uint32_t(character), modifiers);
}

void TerminalEmulator::paste(const QString& text) {
    QString normalized = text;
    // Line ends become CR, as the Enter key sends. CRLF is turned into CR first, so it does not
    // become two CRs.
    normalized.replace(QLatin1String("\r\n"), QLatin1String("\r"));
    normalized.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    QByteArray bytes = normalized.toUtf8();
    // An end marker inside the text would let the rest run as if typed.
    bytes.replace("\x1b[201~", "");
    // libvterm sends the bracketed-paste markers through output() only when the program turned
    // that mode on. The text itself goes straight to output().
    vterm_keyboard_start_paste(d->vt);
    Q_EMIT output(bytes);
    vterm_keyboard_end_paste(d->vt);
}

void TerminalEmulator::mouseMove(int row, int column, VTermModifier modifiers) {
    vterm_mouse_move(d->vt, row, column, modifiers);
}

void TerminalEmulator::mouseButton(int button, bool pressed, VTermModifier modifiers) {
    vterm_mouse_button(d->vt, button, pressed, modifiers);
}

void TerminalEmulator::focusChanged(bool focused) {
    if (focused)
        vterm_state_focus_in(d->state);
    else
        vterm_state_focus_out(d->state);
}

TerminalEmulator::MouseMode TerminalEmulator::mouseMode() const {
    return d->mouseMode;
}
bool TerminalEmulator::alternateScreen() const {
    return d->screen == &d->alternate;
}
bool TerminalEmulator::reverseVideo() const {
    return d->reverseVideo;
}
int TerminalEmulator::cursorRow() const {
    return d->cursorRow;
}
int TerminalEmulator::cursorColumn() const {
    return d->cursorColumn;
}
bool TerminalEmulator::cursorVisible() const {
    return d->cursorVisible;
}
bool TerminalEmulator::cursorBlinks() const {
    return d->cursorBlink;
}
TerminalEmulator::CursorShape TerminalEmulator::cursorShape() const {
    return d->cursorShape;
}
QString TerminalEmulator::title() const {
    return d->title;
}

int TerminalEmulator::scrollbackCount() const {
    // The alternate screen has no history of its own.
    return alternateScreen() ? 0 : d->scrollback.size();
}

const TerminalLine& TerminalEmulator::line(int index) const {
    // Indexes count scrollback lines first, then screen rows. An index out of range is clamped to
    // the first or last line.
    const int history = scrollbackCount();
    if (index < history)
        return d->scrollback.line(qMax(0, index));
    return d->screen->line(qMin(index - history, rows() - 1));
}

qint64 TerminalEmulator::firstLineNumber() const {
    // The absolute number of line(0). On the alternate screen, which shows no history, it is the
    // first screen row's number.
    return d->scrollback.dropped() + d->scrollback.size() - scrollbackCount();
}

QString TerminalEmulator::cellText(const TerminalCell& cell) const {
    // A wide tail gives empty text, so a wide character is counted once, and an empty cell gives a
    // space.
    if (cell.attrs & CellAttribute::WideTail)
        return QString();
    if (cell.ch == 0)
        return QStringLiteral(" ");
    if (cell.ch & TerminalCell::ClusterBit) {
        const std::u32string& text = d->clusters[cell.ch & ~TerminalCell::ClusterBit];
        return QString::fromUcs4(text.data(), qsizetype(text.size()));
    }
    return QString::fromUcs4(&cell.ch, 1);
}

QString TerminalEmulator::cellsText(int index, int from, int to) const {
    const std::vector<TerminalCell>& cells = line(index).cells;
    from = qBound(0, from, int(cells.size()));
    to = qBound(from, to, int(cells.size()));
    QString text;
    text.reserve(to - from);
    for (int col = from; col < to; ++col)
        text += cellText(cells[size_t(col)]);
    return text;
}

QString TerminalEmulator::lineText(int index) const {
    // Trailing spaces are cut, whether they were written or came from blank cells.
    QString text = cellsText(index, 0, columns());
    qsizetype length = text.size();
    while (length > 0 && text.at(length - 1) == QLatin1Char(' '))
        --length;
    text.truncate(length);
    return text;
}

QString TerminalEmulator::hyperlink(quint16 id) const {
    // An unknown number gives an empty string, the same as 0.
    return id < d->links.size() ? d->links[id] : QString();
}

TerminalDamage TerminalEmulator::takeDamage() {
    // Hands over the damage gathered since the last call and starts a fresh record.
    return std::exchange(d->damage, TerminalDamage());
}
