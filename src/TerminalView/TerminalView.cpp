/*
 * Paints one terminal emulator's screen and turns Qt keys, mouse, wheel, input-method and
 * clipboard events into calls on it. Output reaches processDamage through screenChanged: it takes
 * the emulator's damage, drops a selection or hovered link the damage invalidates, adds the
 * changed rows to the pending region and schedules a repaint. Two single-shot timers then call
 * repaintNow. One waits for a short pause and the other caps the wait at one frame. repaintNow
 * hands the region to update() and picks the next frame interval by whether output is flooding.
 * Input that reaches the program goes through userInputSent, which returns to the live screen and
 * ends flood pacing; all state lives in Private.
 */
#include "TerminalView.h"

#include "Terminal/BellLimiter.h"
#include "Terminal/Terminal.h"
#include "Terminal/TerminalLinks.h"
#include "Terminal/TerminalSelection.h"
#include "TerminalView/TerminalKeys.h"
#include "TerminalView/TerminalLinkOpening.h"
#include "TerminalView/TerminalPainter.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QInputMethodEvent>
#include <QPainter>
#include <QTimer>
#include <QToolTip>
#include <QUrl>
#include <QtMath>

namespace {

// Redraws wait for a short pause in the output, but never longer than one frame at 60 Hz.
// Output that runs on for several frames without a frame's quiet is a flood nobody reads line
// by line: it is drawn at 30 Hz, which leaves the time of the other frames to parsing. A stall
// of a few milliseconds, as a busy machine makes, does not end a flood.
constexpr int repaintPause = 3;
// In milliseconds, like every interval here; also the quiet gap that splits output into separate
// runs in processDamage, and the frame interval outside a flood.
constexpr int repaintFrame = 16;
// The lower bound of a flood frame in repaintNow; a costly paint can only lengthen it.
constexpr int floodFrame = 33;
// A run of output counts as a flood once it has lasted 3 × 16 = 48 ms with no gap of a whole
// frame.
constexpr int floodAfterFrames = 3;
// A flood's frames are spaced so that painting takes at most a twenty-fourth of the time:
// a screen dear to paint (large, or a slow display) is drawn less often, down to 10 Hz.
constexpr int floodTimePerPaintTime = 24;
// Caps the paint budget: a 5 ms paint gives 5 × 24 = 120 ms, which is cut to 100 ms.
constexpr int slowestFloodFrame = 100;
// The blink timer toggles blinkOn at each timeout, so the cursor is shown 600 ms and hidden 600
// ms.
constexpr int cursorBlinkInterval = 600;
// Lines per wheel notch of 120 angle units, both for scrolling back and for arrow keys sent to
// full-screen programs.
constexpr int wheelLines = 3;
// While a drag holds the pointer outside the view, the selection scrolls one line at each timeout.
constexpr int dragScrollInterval = 50;

// Only Shift, Alt and Control reach the emulator; Meta and Keypad are dropped.
TerminalModifiers modifiersOf(Qt::KeyboardModifiers modifiers) {
    TerminalModifiers result = TerminalModifier::None;
    if (modifiers & Qt::ShiftModifier)
        result |= TerminalModifier::Shift;
    if (modifiers & Qt::AltModifier)
        result |= TerminalModifier::Alt;
    if (modifiers & Qt::ControlModifier)
        result |= TerminalModifier::Control;
    return result;
}

// Button numbers as mouse reporting counts them; 0 means none, and reportMouse then sends only the
// motion. The wheel uses 4 and 5 in wheelEvent.
int mouseButtonNumber(Qt::MouseButton button) {
    switch (button) {
    case Qt::LeftButton:
        return 1;
    case Qt::MiddleButton:
        return 2;
    case Qt::RightButton:
        return 3;
    default:
        return 0;
    }
}

} // namespace

// All state of the view, shared by its event handlers, timers and the terminal's signal handlers.
struct TerminalView::Private {
    Private(TerminalView* view, Terminal* terminal);

    // Index in the emulator's line list of the top visible row. With 1000 lines, 24 rows and 10
    // lines scrolled back, it is 1000 - 24 - 10 = 966; at offset 0 it is the live screen's first
    // row.
    int firstVisibleIndex() const { return emulator.lineCount() - emulator.rows() - scrollOffset; }
    // Absolute line numbers, unlike indices, keep naming the same text after old lines leave the
    // buffer's start, so the selection and the hovered link's lines are kept in them.
    qint64 lineNumberOfRow(int row) const {
        return emulator.firstLineNumber() + firstVisibleIndex() + row;
    }
    // Clamped to the grid, so a point above or below the widget maps to the first or last row.
    int rowAt(qreal y) const {
        return qBound(0, int(qFloor(y / painter.cellHeight())), emulator.rows() - 1);
    }
    int columnAt(qreal x) const {
        return qBound(0, int(qFloor(x / painter.cellWidth())), emulator.columns() - 1);
    }
    TerminalPoint selectionPoint(QPointF position, TerminalSelection::Unit unit) const;
    // The cursor's row counts from the live screen's top plus the lines scrolled back, so while
    // scrolled back the rectangle moves down and can fall outside the view.
    QRect cursorRect() const;
    // Pixel sizes are in device pixels: at ratio 2, 80 columns of 8.4 px give 1344.
    WindowSize windowSize(int rows, int columns) const;
    // True only when the cell count changed and the terminal was resized.
    bool updateGridSize();
    void setScrollOffset(int offset);

    void processDamage();
    void markRows(int first, int last);
    void markAll() { pending = QRegion(q->rect()); }
    // The theme's colours changed: what programs changed of them goes, all is repainted.
    template <typename Change> void changeTheme(Change&& change) {
        TerminalPalette palette = emulator.themePalette();
        change(palette);
        emulator.setThemePalette(palette);
        markAll();
        scheduleRepaint();
    }
    void scheduleRepaint();
    void repaintNow();
    void restartBlink();

    bool reportsMouse(Qt::KeyboardModifiers modifiers) const {
        return emulator.inputModes().mouseTracking != MouseTracking::None &&
               !(modifiers & Qt::ShiftModifier);
    }
    void reportMouse(QPointF position, Qt::MouseButton button, bool pressed,
                     Qt::KeyboardModifiers modifiers);
    void updateHoveredLink(QPointF position, bool controlHeld);
    // The link's cells or text went: its highlight and its address with it.
    void dropHoveredLink() {
        if (hoveredLink)
            QToolTip::hideText();
        hoveredLink.reset();
    }
    void extendSelection(QPointF position);
    void publishSelection();
    void pasteText(const QString& text);
    void userInputSent();
    // Someone typing watches for the echo: a flood is drawn at the full frame rate again.
    void endFloodPacing();

    TerminalView* q;
    Terminal* terminal;
    TerminalEmulator& emulator;
    TerminalPainter painter;
    // Not part of the emulator's palette, so the view keeps it and passes it to the painter on
    // each paint.
    QRgb selectionColor = qRgb(0x45, 0x5c, 0x80);

    TerminalSelection selection;
    // True from a left press or double click that began a selection until the left release; only
    // then do mouse moves extend it.
    bool selecting = false;
    TerminalSelection::Unit selectionUnit = TerminalSelection::Unit::Character;
    // Valid from a double click until the next press, which it marks as a triple click when near
    // in time and place.
    QElapsedTimer sinceDoubleClick;
    QPointF doubleClickPosition;
    // The last drag position, replayed by dragScrollTimer so a pointer held still outside the view
    // keeps scrolling.
    QPointF dragPosition;
    QTimer dragScrollTimer; // scrolls on while a drag holds the pointer above or below
    int scrollOffset = 0;   // lines scrolled back from the live screen
    // Wheel angle below a whole notch of 120, kept so the small deltas of touchpads add up to
    // steps.
    int wheelRemainder = 0;

    // Set only while Control is held over a link; drawn highlighted and shown in a tooltip.
    std::optional<TerminalLink> hoveredLink;
    qint64 hoveredFirstLine = -1; // its lines, as absolute line numbers
    qint64 hoveredLastLine = -1;

    // Widget region to hand to update() at the next repaintNow; emptied there.
    QRegion pending;
    // Restarted on every change, so it fires only once changes pause for repaintPause ms.
    QTimer pauseTimer;
    // Started only when idle, so it bounds how long a steady stream of changes can defer a
    // repaint.
    QTimer frameTimer;
    QElapsedTimer sinceRepaint;
    QElapsedTimer sinceOutput;
    QElapsedTimer outputRunningFor; // since the output last started after a frame's quiet
    // Duration of the last paintEvent, which sets the flood frame interval.
    qint64 lastPaintNs = 0;
    QTimer blinkTimer;
    bool blinkOn = true;
    BellLimiter bellLimiter;
    // Monotonic time for the bell limiter.
    QElapsedTimer clock;
    // The input method's uncommitted text; while non-empty it is drawn at the cursor instead of
    // the cursor.
    QString preedit;
    QList<QKeySequence> menuKeys;
};

// Timers are set up but none is started here; the blink timer starts only on focus, and the
// elapsed timers start so elapsed() is valid from the first output.
TerminalView::Private::Private(TerminalView* view, Terminal* terminal)
    : q(view)
    , terminal(terminal)
    , emulator(terminal->emulator())
    , painter(QFontDatabase::systemFont(QFontDatabase::FixedFont)) {
    // The emulator gets whole pixels: the width rounded, the height as the painter gives it.
    emulator.setCellPixelSize(qRound(painter.cellWidth()), painter.cellHeight());
    pauseTimer.setSingleShot(true);
    pauseTimer.setInterval(repaintPause);
    frameTimer.setSingleShot(true);
    frameTimer.setInterval(repaintFrame);
    blinkTimer.setInterval(cursorBlinkInterval);
    dragScrollTimer.setInterval(dragScrollInterval);
    sinceRepaint.start();
    sinceOutput.start();
    outputRunningFor.start();
    clock.start();
}

// Maps a pointer position to a selection point in absolute line numbers; the column may equal
// columns(), past the last cell.
TerminalPoint TerminalView::Private::selectionPoint(QPointF position,
                                                    TerminalSelection::Unit unit) const {
    const int row = rowAt(position.y());
    int column;
    // Character selection rounds to the nearest cell edge: with 8 px cells, x = 13 gives 1.625,
    // rounded to column 2, so a press in a cell's right half starts after it.
    if (unit == TerminalSelection::Unit::Character)
        column = qBound(0, int(qRound(position.x() / painter.cellWidth())), emulator.columns());
    else
        column = columnAt(position.x());
    // Dragging past the top or bottom edge reaches the row's start or end.
    if (position.y() < 0)
        column = 0;
    else if (position.y() >= emulator.rows() * painter.cellHeight())
        column = emulator.columns();
    return {lineNumberOfRow(row), column};
}

QRect TerminalView::Private::cursorRect() const {
    const int row = emulator.scrollbackCount() + emulator.cursorRow() - firstVisibleIndex();
    return QRect(qFloor(emulator.cursorColumn() * painter.cellWidth()), row * painter.cellHeight(),
                 qCeil(painter.cellWidth()), painter.cellHeight());
}

// Pixel sizes in device pixels: the grid's extent times the widget's device pixel ratio, floored.
WindowSize TerminalView::Private::windowSize(int rows, int columns) const {
    const qreal ratio = q->devicePixelRatioF();
    WindowSize size;
    size.rows = rows;
    size.columns = columns;
    size.pixelWidth = int(qFloor(size.columns * painter.cellWidth() * ratio));
    size.pixelHeight = int(qFloor(size.rows * painter.cellHeight() * ratio));
    return size;
}

bool TerminalView::Private::updateGridSize() {
    // A widget not yet laid out has no size; the old grid is kept.
    if (q->width() <= 0 || q->height() <= 0)
        return false;
    const int columns = qMax(1, int(qFloor(q->width() / painter.cellWidth())));
    const int rows = qMax(1, q->height() / painter.cellHeight());
    // The same cell count leaves the terminal alone; setTerminalFont then resizes it for the new
    // pixel size itself.
    if (columns == emulator.columns() && rows == emulator.rows())
        return false;
    terminal->resize(windowSize(rows, columns));
    // After a resize, scroll position, selection and link would point at other cells, so all three
    // are reset.
    scrollOffset = 0;
    selection.clear();
    dropHoveredLink();
    // Picks up the damage the resize left in the emulator at once rather than waiting for the next
    // screenChanged.
    processDamage();
    Q_EMIT q->terminalSizeChanged(columns, rows);
    return true;
}

void TerminalView::Private::setScrollOffset(int offset) {
    // 0 is the live screen; at most every scrollback line can be scrolled into view.
    offset = qBound(0, offset, emulator.scrollbackCount());
    if (offset == scrollOffset)
        return;
    scrollOffset = offset;
    dropHoveredLink();
    markAll();
    scheduleRepaint();
}

// Full-width bands of whole rows, first to last inclusive, in widget pixels.
void TerminalView::Private::markRows(int first, int last) {
    const int height = painter.cellHeight();
    pending += QRect(0, first * height, q->width(), (last - first + 1) * height);
}

void TerminalView::Private::processDamage() {
    const TerminalDamage damage = emulator.takeDamage();
    if (damage.isEmpty()) {
        // What was held back while a program drew a frame.
        if (!pending.isEmpty())
            scheduleRepaint();
        return;
    }
    // Output after a gap of at least one frame starts a new run, which restarts the flood count.
    if (sinceOutput.elapsed() >= repaintFrame)
        outputRunningFor.restart();
    sinceOutput.restart();
    // A selection or a highlighted link whose text changed or went no longer means anything.
    if (damage.everything || selection.touches(damage.firstChangedLine, damage.lastChangedLine) ||
        selection.end().line < emulator.firstLineNumber()) {
        if (!selection.isEmpty())
            markAll();
        selection.clear();
    }
    // Its cells are found by index, which scrolling changes too.
    if (hoveredLink && (damage.everything || damage.linesScrolledOff > 0 ||
                        (hoveredLastLine >= damage.firstChangedLine &&
                         hoveredFirstLine <= damage.lastChangedLine)))
        dropHoveredLink();
    // Lines scrolled off the live screen push the scrollback down, so the offset grows by as many,
    // capped at the scrollback's size.
    if (scrollOffset > 0 && damage.linesScrolledOff > 0) {
        // Someone reading the scrollback keeps the same text in view.
        scrollOffset = qMin(scrollOffset + damage.linesScrolledOff, emulator.scrollbackCount());
    }
    // While scrolled back, any change shifts every visible row, so all is repainted, not just the
    // damaged rows.
    if (damage.everything || scrollOffset > 0)
        markAll();
    else
        markRows(damage.firstRow, damage.lastRow);
    scheduleRepaint();
}

void TerminalView::Private::scheduleRepaint() {
    // Each call pushes the pause back; the frame timer keeps running, so a repaint comes 3 ms
    // after the last change or one frame interval after the first, whichever is sooner.
    pauseTimer.start();
    if (!frameTimer.isActive())
        frameTimer.start();
}

void TerminalView::Private::repaintNow() {
    // A program is drawing a frame: the last whole one stays until the terminal says it is
    // done (Terminal::screenChanged).
    if (emulator.synchronizedOutput()) {
        // Both timers stop but pending is kept; processDamage reschedules when the terminal
        // signals the frame is whole.
        pauseTimer.stop();
        frameTimer.stop();
        return;
    }
    // A flood needs output within the last frame and a run of at least 48 ms.
    const bool flood = sinceOutput.elapsed() < repaintFrame &&
                       outputRunningFor.elapsed() >= floodAfterFrames * repaintFrame;
    // lastPaintNs in nanoseconds is turned to ms × 24: a 2 ms paint gives 48 ms, above floodFrame,
    // while a 0.5 ms paint gives 12 ms and floodFrame's 33 ms is used.
    const int paintBudget =
        int(qMin<qint64>(lastPaintNs * floodTimePerPaintTime / 1000000, slowestFloodFrame));
    const int floodInterval = qMax(floodFrame, paintBudget);
    // Takes effect the next time scheduleRepaint starts the frame timer.
    frameTimer.setInterval(flood ? floodInterval : repaintFrame);
    pauseTimer.stop();
    frameTimer.stop();
    sinceRepaint.restart();
    if (!pending.isEmpty())
        q->update(pending);
    pending = QRegion();
    // Lets the input method move its candidate window after the cursor.
    q->updateMicroFocus();
}

// Each keystroke and each focus change shows the cursor again; it blinks only with focus and a
// blinking cursor shape.
void TerminalView::Private::restartBlink() {
    blinkOn = true;
    if (q->hasFocus() && emulator.cursorBlinks())
        blinkTimer.start();
    else
        blinkTimer.stop();
}

void TerminalView::Private::reportMouse(QPointF position, Qt::MouseButton button, bool pressed,
                                        Qt::KeyboardModifiers modifiers) {
    const TerminalModifiers mods = modifiersOf(modifiers);
    // The motion comes first so the button event is reported at this cell.
    emulator.mouseMove(rowAt(position.y()), columnAt(position.x()), mods);
    if (const int number = mouseButtonNumber(button))
        emulator.mouseButton(number, pressed, mods);
}

// Links count as the same by their start index and column, so moving within one link repaints and
// retooltips nothing.
void TerminalView::Private::updateHoveredLink(QPointF position, bool controlHeld) {
    std::optional<TerminalLink> link;
    // Called with a null point and false on focus loss, which drops any link.
    if (controlHeld && q->rect().contains(position.toPoint()))
        link = linkAt(emulator, firstVisibleIndex() + rowAt(position.y()), columnAt(position.x()));
    const bool same = bool(link) == bool(hoveredLink) &&
                      (!link || (link->startIndex == hoveredLink->startIndex &&
                                 link->startColumn == hoveredLink->startColumn));
    if (same)
        return;
    markAll();
    hoveredLink = link;
    // Kept as absolute line numbers so processDamage can compare them with the changed lines.
    hoveredFirstLine = link ? emulator.firstLineNumber() + link->startIndex : -1;
    hoveredLastLine = link ? emulator.firstLineNumber() + link->endIndex : -1;
    const bool openable = link && TerminalLinkOpening::isOpenableLink(QUrl(link->url));
    // The pointer becomes a hand only for links TerminalLinkOpening would open; others are
    // highlighted but keep the I-beam.
    q->setCursor(openable ? Qt::PointingHandCursor : Qt::IBeamCursor);
    // Where the link goes, before the click; escaped, as the address is the program's text.
    if (link)
        QToolTip::showText(q->mapToGlobal(position.toPoint()),
                           QStringLiteral("<qt>%1</qt>").arg(link->url.toHtmlEscaped()), q);
    else
        QToolTip::hideText();
    scheduleRepaint();
}

// Called by mouse moves and by dragScrollTimer with the last position; dragging above the view
// scrolls back one line per step.
void TerminalView::Private::extendSelection(QPointF position) {
    dragPosition = position;
    // Dragging past the top or the bottom scrolls, to select into the scrollback.
    if (position.y() < 0)
        setScrollOffset(scrollOffset + 1);
    else if (position.y() > q->height())
        setScrollOffset(scrollOffset - 1);
    if (position.y() < 0 || position.y() > q->height()) {
        if (!dragScrollTimer.isActive())
            dragScrollTimer.start();
    } else {
        dragScrollTimer.stop();
    }
    // selectionPoint clamps the row to the view's first or last row and the column to the row's
    // start or end, so the selection reaches the edge line just scrolled in.
    selection.extend(selectionPoint(position, selectionUnit), emulator);
    markAll();
    scheduleRepaint();
}

void TerminalView::Private::publishSelection() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Fills the primary selection, where the platform has one; the clipboard proper is left to
    // copy().
    if (!selection.isEmpty() && clipboard->supportsSelection())
        clipboard->setText(selection.text(emulator), QClipboard::Selection);
}

void TerminalView::Private::pasteText(const QString& text) {
    // Nothing is pasted when the text is empty or the program has stopped.
    if (text.isEmpty() || !terminal->running())
        return;
    emulator.paste(text);
    userInputSent();
}

void TerminalView::Private::userInputSent() {
    setScrollOffset(0);
    restartBlink();
    endFloodPacing();
    // remainingTime() is -1 for an idle timer, so only a pending frame later than one normal frame
    // is restarted, at the 16 ms interval endFloodPacing just set.
    if (frameTimer.remainingTime() > repaintFrame)
        frameTimer.start();
}

void TerminalView::Private::endFloodPacing() {
    outputRunningFor.restart();
    frameTimer.setInterval(repaintFrame);
}

TerminalView::TerminalView(Terminal* terminal, QWidget* parent)
    : QWidget(parent)
    , d(new Private(this, terminal)) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setCursor(Qt::IBeamCursor);

    connect(terminal, &Terminal::screenChanged, this, [this] { d->processDamage(); });
    // The echo of typed input is drawn at once, without waiting on either timer.
    connect(terminal, &Terminal::outputAfterInput, this, [this] {
        d->endFloodPacing();
        d->repaintNow();
    });
    connect(terminal, &Terminal::textSent, this, [this] { d->userInputSent(); });
    connect(terminal, &Terminal::bell, this, [this] {
        // The limiter decides, by time, whether this bell may sound.
        if (d->bellLimiter.ring(d->clock.elapsed()))
            QApplication::beep();
    });
    connect(&d->pauseTimer, &QTimer::timeout, this, [this] {
        // A repaint within the last frame interval leaves the pending one to the frame timer,
        // which scheduleRepaint has started.
        if (d->sinceRepaint.elapsed() >= d->frameTimer.interval())
            d->repaintNow();
    });
    connect(&d->frameTimer, &QTimer::timeout, this, [this] { d->repaintNow(); });
    connect(&d->dragScrollTimer, &QTimer::timeout, this,
            [this] { d->extendSelection(d->dragPosition); });
    // Only the cursor's cell is repainted, and at once.
    connect(&d->blinkTimer, &QTimer::timeout, this, [this] {
        d->blinkOn = !d->blinkOn;
        d->pending += d->cursorRect();
        d->repaintNow();
    });
}

TerminalView::~TerminalView() {
    // The terminal lives on; nothing of it may reach this half-gone view.
    disconnect(d->terminal, nullptr, this, nullptr);
    delete d;
}

Terminal* TerminalView::terminal() const {
    return d->terminal;
}

void TerminalView::setTerminalFont(const QFont& font) {
    d->painter.setFont(font);
    // Matches the constructor's rounding, so the emulator and the view agree on the cell size.
    d->emulator.setCellPixelSize(qRound(d->painter.cellWidth()), d->painter.cellHeight());
    d->selection.clear();
    d->dropHoveredLink();
    // The pixel size changed even when the cell count did not.
    if (!d->updateGridSize())
        d->terminal->resize(d->windowSize(d->emulator.rows(), d->emulator.columns()));
    d->markAll();
    d->scheduleRepaint();
}

QFont TerminalView::terminalFont() const {
    return d->painter.font();
}

void TerminalView::setDefaultColors(const QColor& background, const QColor& foreground) {
    d->changeTheme([&](TerminalPalette& palette) {
        palette.setBackground(background.rgb());
        palette.setForeground(foreground.rgb());
    });
}

void TerminalView::setCursorColor(const QColor& color) {
    d->changeTheme([&](TerminalPalette& palette) { palette.setCursor(color.rgb()); });
}

// Stored here rather than in the theme palette; repainting everything shows it.
void TerminalView::setSelectionColor(const QColor& color) {
    d->selectionColor = color.rgb();
    d->markAll();
    d->scheduleRepaint();
}

void TerminalView::installPalette(const QList<TerminalColor>& colors) {
    d->changeTheme([&](TerminalPalette& palette) { palette.setAnsiColors(colors); });
}

// Compared in event() against each ShortcutOverride, with the keypad modifier removed.
void TerminalView::setMenuKeys(const QList<QKeySequence>& keys) {
    d->menuKeys = keys;
}

int TerminalView::columns() const {
    return d->emulator.columns();
}
int TerminalView::rows() const {
    return d->emulator.rows();
}

void TerminalView::selectAll() {
    // Also fills the primary selection, as a mouse selection would.
    d->selection.selectAll(d->emulator);
    d->publishSelection();
    d->markAll();
    d->scheduleRepaint();
}

std::optional<QString> TerminalView::selectedText() const {
    // No selection gives nullopt, so callers can tell it from a selected stretch of blank cells.
    if (d->selection.isEmpty())
        return std::nullopt;
    return d->selection.text(d->emulator);
}

void TerminalView::copy() {
    // Writes the selected text to the clipboard; with no selection the clipboard is left as it is.
    if (!d->selection.isEmpty())
        QGuiApplication::clipboard()->setText(d->selection.text(d->emulator));
}

void TerminalView::paste() {
    d->pasteText(QGuiApplication::clipboard()->text());
}

bool TerminalView::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        // Every key the program would get is claimed, so no menu shortcut takes Ctrl+C,
        // Ctrl+W and the like; the menu's own keys are left to the menus.
        auto* key = static_cast<QKeyEvent*>(event);
        // The keypad modifier is stripped so a keypad key matches the same menu sequence as its
        // ordinary key.
        const QKeySequence sequence(
            QKeyCombination(key->modifiers() & ~Qt::KeypadModifier, Qt::Key(key->key())));
        if (!d->menuKeys.contains(sequence)) {
            // Accepting the override makes Qt deliver the key as a key press to this widget
            // instead of a shortcut.
            key->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void TerminalView::paintEvent(QPaintEvent* event) {
    QElapsedTimer paintTime;
    paintTime.start();
    QPainter painter(this);
    // Reverse video swaps the background with the foreground, for the margins here and, through
    // colors, for the rows.
    const bool reverse = d->emulator.reverseVideo();
    const TerminalPalette& palette = d->emulator.palette();
    const QRgb background = reverse ? palette.foreground() : palette.background();
    // The rows paint their own cells; only the margins beyond the last column and row are
    // filled here, so no pixel is painted twice.
    const QRect cells(0, 0, qFloor(d->emulator.columns() * d->painter.cellWidth()),
                      d->emulator.rows() * d->painter.cellHeight());
    // The event's region minus the cell area, as rectangles.
    for (const QRect& margin : event->region() - cells)
        painter.fillRect(margin, QColor(background));

    TerminalPainter::Colors colors;
    colors.palette = &palette;
    colors.cursor = palette.cursor();
    colors.selection = d->selectionColor;
    colors.reverseVideo = reverse;

    const int height = d->painter.cellHeight();
    const int rows = d->emulator.rows();
    // Rows overlapping the event's rectangle: with 17 px rows, top 20 and bottom 50 give rows 1 to
    // 2; last may be -1, which paints no row.
    const int first = qBound(0, event->rect().top() / height, rows);
    const int last = qBound(-1, event->rect().bottom() / height, rows - 1);
    // The cursor's position as an index in the line list, compared with each row's index.
    const int cursorIndex = d->emulator.scrollbackCount() + d->emulator.cursorRow();
    const bool focused = hasFocus();
    // Without focus the cursor never blinks off.
    const bool blinkOff = focused && d->emulator.cursorBlinks() && !d->blinkOn;
    // An unfocused view always shows a hollow block, whatever shape the program asked for.
    TerminalPainter::CursorStyle style = TerminalPainter::CursorStyle::HollowBlock;
    if (focused) {
        switch (d->emulator.cursorShape()) {
        case TerminalEmulator::CursorShape::Block:
            style = TerminalPainter::CursorStyle::Block;
            break;
        case TerminalEmulator::CursorShape::Underline:
            style = TerminalPainter::CursorStyle::Underline;
            break;
        case TerminalEmulator::CursorShape::Bar:
            style = TerminalPainter::CursorStyle::Bar;
            break;
        }
    }
    const TerminalPoint selectionStart = d->selection.start();
    const TerminalPoint selectionEnd = d->selection.end();

    for (int row = first; row <= last; ++row) {
        const int index = d->firstVisibleIndex() + row;
        const qint64 number = d->lineNumberOfRow(row);
        TerminalPainter::RowMarks marks;
        // Selection bounds are absolute line numbers; lines inside the selection span all columns,
        // and only the first and last lines take their own columns.
        if (!d->selection.isEmpty() && number >= selectionStart.line &&
            number <= selectionEnd.line) {
            marks.selectionStart = number == selectionStart.line ? selectionStart.column : 0;
            marks.selectionEnd =
                number == selectionEnd.line ? selectionEnd.column : d->emulator.columns();
        }
        // The hovered link is marked by index, which processDamage keeps valid by dropping the
        // link when lines scroll off.
        if (const auto& link = d->hoveredLink;
            link && index >= link->startIndex && index <= link->endIndex) {
            marks.linkStart = index == link->startIndex ? link->startColumn : 0;
            marks.linkEnd = index == link->endIndex ? link->endColumn : d->emulator.columns();
        }
        // Preedit text is drawn where the cursor is, so the cursor is left out while there is any.
        if (index == cursorIndex && d->emulator.cursorVisible() && d->preedit.isEmpty() &&
            !blinkOff)
            marks.cursorColumn = d->emulator.cursorColumn();
        d->painter.paintRow(painter, d->emulator, d->emulator.line(index), row * height, marks,
                            colors, style);
    }
    if (!d->preedit.isEmpty()) {
        const QRect cursor = d->cursorRect();
        d->painter.paintPreedit(painter, d->preedit, d->emulator.cursorColumn(), cursor.top(),
                                colors);
    }
    // Read by repaintNow to space flood frames.
    d->lastPaintNs = paintTime.nsecsElapsed();
}

void TerminalView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    d->updateGridSize();
    // The margins beyond the grid change even when the cell count does not, so all is repainted.
    d->markAll();
    d->scheduleRepaint();
}

void TerminalView::keyPressEvent(QKeyEvent* event) {
    // Control alone shows the link under the pointer and is not sent to the program.
    if (event->key() == Qt::Key_Control) {
        d->updateHoveredLink(mapFromGlobal(QCursor::pos()), true);
        return;
    }
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers == Qt::ShiftModifier &&
        (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown)) {
        // Shift+PageUp or PageDown scrolls a page less one line, 23 lines on a 24-row screen, at
        // least 1; setScrollOffset clamps the result.
        const int page = qMax(1, d->emulator.rows() - 1);
        d->setScrollOffset(d->scrollOffset + (event->key() == Qt::Key_PageUp ? page : -page));
        return;
    }
    if (!d->terminal->running())
        return; // nothing to type into: the key goes nowhere
    // Only when sendKeyPress reports success does the key count as user input.
    if (sendKeyPress(d->emulator, *event))
        d->userInputSent();
}

void TerminalView::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Control)
        d->updateHoveredLink(mapFromGlobal(QCursor::pos()), false);
    QWidget::keyReleaseEvent(event);
}

void TerminalView::mousePressEvent(QMouseEvent* event) {
    const QPointF position = event->position();
    // Control+click opens a link even when the program reports the mouse.
    if (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ControlModifier)) {
        const int row = d->rowAt(position.y());
        if (const auto link =
                linkAt(d->emulator, d->firstVisibleIndex() + row, d->columnAt(position.x()))) {
            TerminalLinkOpening::openLink(link->url);
            return;
        }
    }
    // Holding Shift bypasses mouse reporting, so a selection can still be made.
    if (d->reportsMouse(event->modifiers())) {
        d->reportMouse(position, event->button(), true, event->modifiers());
        return;
    }
    if (event->button() == Qt::LeftButton) {
        // A press soon after a double click, near it, is the third click: whole lines.
        const bool third = d->sinceDoubleClick.isValid() &&
                           d->sinceDoubleClick.elapsed() < QApplication::doubleClickInterval() &&
                           (position - d->doubleClickPosition).manhattanLength() <
                               QApplication::startDragDistance();
        // Invalidated on every press, so a fourth press begins a character selection again.
        d->sinceDoubleClick.invalidate();
        d->selectionUnit =
            third ? TerminalSelection::Unit::Line : TerminalSelection::Unit::Character;
        d->selection.begin(d->selectionPoint(position, d->selectionUnit), d->selectionUnit,
                           d->emulator);
        d->selecting = true;
        d->markAll();
        d->scheduleRepaint();
    } else if (event->button() == Qt::MiddleButton) {
        // Middle-click pastes the primary selection, not the clipboard.
        d->pasteText(QGuiApplication::clipboard()->text(QClipboard::Selection));
    }
}

// The press before this event began a character selection; it is replaced here by a word selection
// from the same point.
void TerminalView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (d->reportsMouse(event->modifiers())) {
        d->reportMouse(event->position(), event->button(), true, event->modifiers());
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    d->sinceDoubleClick.start();
    d->doubleClickPosition = event->position();
    d->selectionUnit = TerminalSelection::Unit::Word;
    d->selection.begin(d->selectionPoint(event->position(), d->selectionUnit), d->selectionUnit,
                       d->emulator);
    d->selecting = true;
    d->markAll();
    d->scheduleRepaint();
}

void TerminalView::mouseMoveEvent(QMouseEvent* event) {
    const QPointF position = event->position();
    // The link hover is updated on every move, before reporting, so Control shows links in
    // programs that read the mouse too.
    d->updateHoveredLink(position, event->modifiers() & Qt::ControlModifier);
    if (d->reportsMouse(event->modifiers())) {
        // Only the motion is reported; buttons are sent by press and release.
        d->emulator.mouseMove(d->rowAt(position.y()), d->columnAt(position.x()),
                              modifiersOf(event->modifiers()));
        return;
    }
    if (d->selecting && (event->buttons() & Qt::LeftButton))
        d->extendSelection(position);
}

void TerminalView::mouseReleaseEvent(QMouseEvent* event) {
    if (d->reportsMouse(event->modifiers())) {
        d->reportMouse(event->position(), event->button(), false, event->modifiers());
        return;
    }
    // The selection is published only when the drag ends, not at each extension.
    if (event->button() == Qt::LeftButton && d->selecting) {
        d->selecting = false;
        d->dragScrollTimer.stop();
        d->publishSelection();
    }
}

void TerminalView::wheelEvent(QWheelEvent* event) {
    d->wheelRemainder += event->angleDelta().y();
    // Division truncates toward zero: deltas of 60 and 60 give one step; -150 gives -1 step with
    // -30 left over.
    const int steps = d->wheelRemainder / 120;
    d->wheelRemainder -= steps * 120;
    if (steps == 0)
        return;
    if (d->reportsMouse(event->modifiers())) {
        const QPointF position = event->position();
        const TerminalModifiers mods = modifiersOf(event->modifiers());
        d->emulator.mouseMove(d->rowAt(position.y()), d->columnAt(position.x()), mods);
        // One press of button 4 (up) or 5 (down) per notch, with no release.
        for (int i = 0; i < qAbs(steps); ++i)
            d->emulator.mouseButton(steps > 0 ? 4 : 5, true, mods);
    } else if (d->emulator.alternateScreen()) {
        // Full-screen programs (less, man) have no scrollback here: the wheel moves them.
        if (d->terminal->running()) {
            // Three arrow keys per notch, nothing when the program has stopped.
            for (int i = 0; i < qAbs(steps) * wheelLines; ++i)
                d->emulator.sendKey(steps > 0 ? TerminalKey::Up : TerminalKey::Down,
                                    TerminalModifier::None);
        }
    } else {
        // Three lines per notch; setScrollOffset clamps at the live screen and the scrollback's
        // start.
        d->setScrollOffset(d->scrollOffset + steps * wheelLines);
    }
    event->accept();
}

void TerminalView::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    d->emulator.focusChanged(true);
    d->restartBlink();
    // The cursor's cell is repainted because its style depends on focus.
    d->pending += d->cursorRect();
    d->scheduleRepaint();
}

void TerminalView::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    d->emulator.focusChanged(false);
    d->restartBlink();
    // Drops any hovered link, since Control's release can go unseen while the view is unfocused.
    d->updateHoveredLink(QPointF(), false);
    d->pending += d->cursorRect();
    d->scheduleRepaint();
}

void TerminalView::inputMethodEvent(QInputMethodEvent* event) {
    const QString commit = event->commitString();
    if (!commit.isEmpty() && d->terminal->running()) {
        // Committed text is sent one Unicode code point at a time.
        for (const char32_t c : commit.toUcs4())
            d->emulator.sendCharacter(c, TerminalModifier::None);
        d->userInputSent();
    }
    if (event->preeditString() != d->preedit) {
        d->preedit = event->preeditString();
        // Only the cursor's row is repainted, where the preedit text is drawn.
        d->markRows(d->cursorRect().top() / d->painter.cellHeight(),
                    d->cursorRect().top() / d->painter.cellHeight());
        d->scheduleRepaint();
    }
    event->accept();
}

QVariant TerminalView::inputMethodQuery(Qt::InputMethodQuery query) const {
    switch (query) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImCursorRectangle:
        return d->cursorRect();
    case Qt::ImFont:
        return d->painter.font();
    case Qt::ImCursorPosition:
    case Qt::ImAnchorPosition:
        // The view offers no surrounding text, so positions are always 0 and the input method
        // cannot edit around the cursor.
        return 0;
    case Qt::ImSurroundingText:
    case Qt::ImCurrentSelection:
        return QString();
    case Qt::ImHints:
        return int(Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    default:
        return QWidget::inputMethodQuery(query);
    }
}

bool TerminalView::focusNextPrevChild(bool) {
    // Returning false keeps Tab and Backtab in the view, to reach keyPressEvent.
    return false;
}
