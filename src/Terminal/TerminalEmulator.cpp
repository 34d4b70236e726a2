/*
 * Forwards the program's bytes, resizes and resets to TerminalEngine, and reads the screen,
 * scrollback, cursor, palette and modes back from the engine's buffer and state. User keys,
 * characters, pastes, mouse and focus changes are encoded by TerminalInput under the current input
 * modes and leave through output(). The last pointer cell and held button are kept here, so button
 * events report the position of the last motion. The cursor as last drawn is also kept, so
 * takeDamage() repaints both the row it left and the row it reached.
 */
#include "TerminalEmulator.h"

#include "Terminal/TerminalEngine.h"

TerminalEmulator::TerminalEmulator(int rows, int columns, QObject* parent)
    : QObject(parent)
    , d(std::make_unique<TerminalEngine>(*this, rows, columns)) {}

TerminalEmulator::~TerminalEmulator() = default;

void TerminalEmulator::feed(QByteArrayView bytes) {
    d->feed(bytes);
}

void TerminalEmulator::programEnded() {
    d->programEnded();
}

// Sizes below 1 become 1; an unchanged size returns before the engine reflows or recomputes where
// the next line feed starts.
void TerminalEmulator::resize(int rows, int columns) {
    rows = qMax(1, rows);
    columns = qMax(1, columns);
    if (rows == this->rows() && columns == this->columns())
        return;
    d->resize(rows, columns);
}

int TerminalEmulator::rows() const {
    return d->buffer.rows();
}
int TerminalEmulator::columns() const {
    return d->buffer.columns();
}

void TerminalEmulator::setCellPixelSize(int width, int height) {
    d->cellWidth = qMax(0, width);
    d->cellHeight = qMax(0, height);
}

// An empty encoding, input the current modes do not report, emits nothing.
void TerminalEmulator::send(const QByteArray& bytes) {
    if (!bytes.isEmpty())
        Q_EMIT output(bytes);
}

void TerminalEmulator::sendKey(TerminalKey key, TerminalModifiers modifiers) {
    send(TerminalInput::key(key, modifiers, inputModes()));
}

void TerminalEmulator::sendCharacter(char32_t character, TerminalModifiers modifiers) {
    send(TerminalInput::character(character, modifiers, inputModes()));
}

void TerminalEmulator::paste(const QString& text) {
    send(TerminalInput::paste(text, inputModes()));
}

void TerminalEmulator::mouseMove(int row, int column, TerminalModifiers modifiers) {
    row = qBound(0, row, rows() - 1);
    column = qBound(0, column, columns() - 1);
    // Motion inside one cell sends nothing; only a change of cell is reported.
    if (row == mouseRow_ && column == mouseColumn_)
        return;
    mouseRow_ = row;
    mouseColumn_ = column;
    TerminalMouseEvent event;
    event.action = MouseAction::Motion;
    // With no button held, motion carries button number 3.
    event.button = heldButton_ < 0 ? 3 : heldButton_;
    event.row = row;
    event.column = column;
    event.modifiers = modifiers;
    send(TerminalInput::mouse(event, inputModes()));
}

void TerminalEmulator::mouseButton(int button, bool pressed, TerminalModifiers modifiers) {
    if (button < 1 || button > 7)
        return;
    const bool wheel = button >= 4;
    if (wheel && !pressed)
        return;
    // Buttons 1..3 become 0..2 and wheel buttons keep 4..7. For example, pressing the right button
    // (3) holds number 2 until button 3 is released; releasing a button other than the held one
    // leaves heldButton_ alone.
    const int number = wheel ? button : button - 1;
    if (!wheel && pressed)
        heldButton_ = number;
    else if (!wheel && heldButton_ == number)
        heldButton_ = -1;
    TerminalMouseEvent event;
    event.action = pressed ? MouseAction::Press : MouseAction::Release;
    event.button = number;
    // The screen may have shrunk since the pointer last moved.
    event.row = qMin(mouseRow_, rows() - 1);
    event.column = qMin(mouseColumn_, columns() - 1);
    event.modifiers = modifiers;
    send(TerminalInput::mouse(event, inputModes()));
}

void TerminalEmulator::focusChanged(bool focused) {
    send(TerminalInput::focus(focused, inputModes()));
}

const TerminalInputModes& TerminalEmulator::inputModes() const {
    return d->state.input;
}

bool TerminalEmulator::alternateScreen() const {
    return d->buffer.alternateActive();
}
bool TerminalEmulator::reverseVideo() const {
    return d->state.reverseVideo;
}
int TerminalEmulator::cursorRow() const {
    return d->state.cursor.row;
}
int TerminalEmulator::cursorColumn() const {
    return d->state.cursor.column;
}
bool TerminalEmulator::cursorVisible() const {
    return d->state.cursorVisible;
}

bool TerminalEmulator::synchronizedOutput() const {
    return d->state.synchronizedOutput;
}

void TerminalEmulator::endSynchronizedOutput() {
    d->state.synchronizedOutput = false;
}

bool TerminalEmulator::cursorBlinks() const {
    return d->state.cursorBlinks;
}
TerminalEmulator::CursorShape TerminalEmulator::cursorShape() const {
    return d->state.cursorShape;
}
QString TerminalEmulator::title() const {
    return d->state.title;
}

quint64 TerminalEmulator::unknownSequences() const {
    return d->unknownSequences;
}

const TerminalPalette& TerminalEmulator::palette() const {
    return d->colors;
}

const TerminalPalette& TerminalEmulator::themePalette() const {
    return d->theme;
}

// Both palettes take the theme, so colours programs set are dropped, and every row is marked for
// repainting.
void TerminalEmulator::setThemePalette(const TerminalPalette& palette) {
    d->theme = palette;
    d->colors = palette;
    d->buffer.touchEverything();
}

int TerminalEmulator::scrollbackCount() const {
    // The alternate screen has no history of its own.
    return alternateScreen() ? 0 : d->buffer.scrollback().size();
}

// With 500 history lines and 24 rows, index 510 reads screen row 10. Negative indexes read the
// oldest line and indexes past the end read the last row.
const TerminalLine& TerminalEmulator::line(int index) const {
    const int history = scrollbackCount();
    if (index < history)
        return d->buffer.scrollback().line(qMax(0, index));
    return d->buffer.line(qMin(index - history, rows() - 1));
}

qint64 TerminalEmulator::firstLineNumber() const {
    const TerminalScrollback& scrollback = d->buffer.scrollback();
    // On the main screen this is the count of lines dropped from the scrollback. On the alternate
    // screen it adds the hidden scrollback's size, so screen rows keep numbers past it.
    return scrollback.dropped() + scrollback.size() - scrollbackCount();
}

// A wide tail gives an empty string, so a wide character's text appears once. An unwritten cell
// gives a space, and any other cell is resolved by the buffer, cluster indexes included.
QString TerminalEmulator::cellText(const TerminalCell& cell) const {
    if (cell.attrs & CellAttribute::WideTail)
        return QString();
    if (cell.ch == 0)
        return QStringLiteral(" ");
    return d->buffer.text(cell.ch);
}

QString TerminalEmulator::cellsText(int index, int from, int to) const {
    const std::vector<TerminalCell>& cells = line(index).cells;
    // The column range is clamped to the line, with to never below from, so a reversed range gives
    // empty text.
    from = qBound(0, from, int(cells.size()));
    to = qBound(from, to, int(cells.size()));
    QString text;
    text.reserve(to - from);
    for (int col = from; col < to; ++col)
        text += cellText(cells[size_t(col)]);
    return text;
}

QString TerminalEmulator::lineText(int index) const {
    QString text = cellsText(index, 0, columns());
    qsizetype length = text.size();
    // Spaces that were written count as trailing blanks too and are cut with the unwritten cells.
    while (length > 0 && text.at(length - 1) == QLatin1Char(' '))
        --length;
    text.truncate(length);
    return text;
}

QString TerminalEmulator::hyperlink(quint16 id) const {
    return d->buffer.hyperlink(id);
}

TerminalDamage TerminalEmulator::takeDamage() {
    // The cursor's old and new rows are repainted when it moved or changed its look.
    const DrawnCursor cursor{cursorRow(), cursorColumn(), cursorVisible(), cursorShape()};
    if (!(cursor == drawnCursor_)) {
        // The old row is clamped because the screen may have shrunk since the cursor was drawn.
        const int previous = qMin(drawnCursor_.row, rows() - 1);
        d->buffer.touchRows(previous, previous + 1, false);
        d->buffer.touchRows(cursor.row, cursor.row + 1, false);
        drawnCursor_ = cursor;
    }
    return d->buffer.takeDamage();
}
