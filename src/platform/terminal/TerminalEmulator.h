// The terminal emulator without any window: bytes from the program go in, the screen, the
// scrollback and the bytes to send back (answers, encoded keys and mouse events) come out.
//
// libvterm's state layer parses and keeps modes, pen, charsets and cursor; the cells live in
// Kelvo's own grid (TerminalScreen, TerminalScrollback). Identity shown to programs:
// "xterm-256color", primary device attributes CSI ?65;4;1;2;6;21;22;17;28c, secondary
// CSI >65;20;1c, nothing for a request whose first parameter is not 0.
#pragma once

#include "platform/terminal/TerminalCell.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>
#include <QString>
#include <memory>
#include <vterm.h>

// What changed since the last takeDamage(), for a view to repaint.
struct TerminalDamage {
    int firstRow = -1; // screen rows whose look changed, -1 for none
    int lastRow = -1;
    // Absolute line numbers (see TerminalEmulator::firstLineNumber) whose text changed.
    qint64 firstChangedLine = -1;
    qint64 lastChangedLine = -1;
    int linesScrolledOff = 0; // lines that went from the screen into the scrollback
    bool everything = false;  // size, screen switch or reverse video: all of it changed

    bool isEmpty() const { return firstRow < 0 && !everything; }
};

class TerminalEmulator : public QObject {
    Q_OBJECT
public:
    static constexpr int scrollbackLimit = 500;
    static constexpr const char* terminalName = "xterm-256color";

    enum class MouseMode { None, Click, Drag, Move };
    enum class CursorShape { Block, Underline, Bar };

    explicit TerminalEmulator(int rows = 24, int columns = 80, QObject* parent = nullptr);
    ~TerminalEmulator() override;

    // Interprets the program's output at once; answers leave through output().
    void feed(QByteArrayView bytes);
    // Reflows the main screen's text to the new width and keeps the cursor on its character.
    void resize(int rows, int columns);
    int rows() const;
    int columns() const;

    // User input, encoded as xterm does; the bytes leave through output().
    void sendKey(VTermKey key, VTermModifier modifiers);
    void sendCharacter(char32_t character, VTermModifier modifiers);
    // Pasted text: line ends become CR, and it is bracketed when the program asked for that.
    void paste(const QString& text);
    // Mouse reports, for a program that asked for them (row and column from 0).
    void mouseMove(int row, int column, VTermModifier modifiers);
    void mouseButton(int button, bool pressed, VTermModifier modifiers);
    void focusChanged(bool focused);

    MouseMode mouseMode() const;
    bool alternateScreen() const;
    bool reverseVideo() const;
    int cursorRow() const;
    int cursorColumn() const;
    bool cursorVisible() const;
    bool cursorBlinks() const;
    CursorShape cursorShape() const;
    QString title() const;

    // The buffer: the scrollback's lines (oldest first), then the screen's rows.
    int scrollbackCount() const;
    int lineCount() const { return scrollbackCount() + rows(); }
    const TerminalLine& line(int index) const;
    // The absolute number of line(0); a line keeps its number while it scrolls.
    qint64 firstLineNumber() const;

    // The text of one line, wide characters once, trailing blanks cut.
    QString lineText(int index) const;
    // The text of cells [from, to) of one line, blanks kept.
    QString cellsText(int index, int from, int to) const;
    QString cellText(const TerminalCell& cell) const;
    // The address of an OSC 8 hyperlink, empty for none.
    QString hyperlink(quint16 id) const;

    TerminalDamage takeDamage();

Q_SIGNALS:
    void output(const QByteArray& bytes);
    void bell();
    void titleChanged(const QString& title);

private:
    struct Private;
    std::unique_ptr<Private> d;
};
