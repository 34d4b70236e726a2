// The terminal emulator without any window: bytes from the program go in; the screen, the
// scrollback, the answers to the program's queries and the encoded user input come out.
//
// Kelvo's own engine with xterm as the reference. Identity shown to programs:
// "xterm-256color", primary device attributes CSI ?65;4;1;2;6;21;22;17;28c, secondary
// CSI >65;20;1c, nothing for a request whose first parameter is not 0.
#pragma once

#include "Terminal/TerminalBuffer.h"
#include "Terminal/TerminalInput.h"
#include "Terminal/TerminalPalette.h"
#include "Terminal/TerminalState.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>
#include <QString>
#include <memory>

class TerminalEngine;

class TerminalEmulator : public QObject {
    Q_OBJECT
public:
    static constexpr int scrollbackLimit = 500;
    static constexpr const char* terminalName = "xterm-256color";

    using CursorShape = TerminalCursorShape;

    explicit TerminalEmulator(int rows = 24, int columns = 80, QObject* parent = nullptr);
    ~TerminalEmulator() override;

    // Interprets the program's output at once; answers leave through answer().
    void feed(QByteArrayView bytes);
    // The program has ended: what it left unfinished or switched on (a sequence cut off, the
    // alternate screen, modes, margins, pen, mouse reports) is dropped, so that text written
    // afterwards and the next program find a terminal as if new. The main screen's text, the
    // scrollback, the title and the colours stay.
    void programEnded();
    // Reflows the main screen's text to the new width and keeps the cursor on its character;
    // a line feed that comes next, as the program wrote it for the old size, starts a row
    // below the cursor's whole line.
    void resize(int rows, int columns);
    int rows() const;
    int columns() const;
    // The size of one cell in pixels, for programs that ask for the window's size.
    void setCellPixelSize(int width, int height);

    // User input, encoded as xterm does for the modes the program set; the bytes leave
    // through output().
    void sendKey(TerminalKey key, TerminalModifiers modifiers);
    void sendCharacter(char32_t character, TerminalModifiers modifiers);
    // Line ends become CR; bracketed when the program asked for that.
    void paste(const QString& text);
    // The pointer's cell (row and column from 0); reported as motion when the modes ask.
    void mouseMove(int row, int column, TerminalModifiers modifiers);
    // 1 left, 2 middle, 3 right, 4/5 wheel up/down, 6/7 wheel left/right, at the last
    // position given to mouseMove().
    void mouseButton(int button, bool pressed, TerminalModifiers modifiers);
    void focusChanged(bool focused);
    const TerminalInputModes& inputModes() const;

    bool alternateScreen() const;
    bool reverseVideo() const;
    int cursorRow() const;
    int cursorColumn() const;
    bool cursorVisible() const;
    bool cursorBlinks() const;
    // A program is in the middle of a frame (mode 2026): what it changed is not worth showing
    // until it ends the frame or endSynchronizedOutput() gives up waiting.
    bool synchronizedOutput() const;
    void endSynchronizedOutput();
    CursorShape cursorShape() const;
    QString title() const;
    // How many sequences, controls, modes and requests the program sent that Kelvo does not
    // know and so ignored. What Kelvo knows is listed in TerminalSequences.md beside this file.
    quint64 unknownSequences() const;

    // The colours to paint with: the theme's, as programs changed them (OSC 4, 10, 11, 12).
    const TerminalPalette& palette() const;
    // The theme's colours; setting them drops what programs changed.
    const TerminalPalette& themePalette() const;
    void setThemePalette(const TerminalPalette& palette);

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
    // The user's input for the program.
    void output(const QByteArray& bytes);
    // One answer to a query of the program (device attributes, reports, colours).
    void answer(const QByteArray& bytes);
    void bell();
    void titleChanged(const QString& title);

private:
    void send(const QByteArray& bytes);

    std::unique_ptr<TerminalEngine> d;
    // Where the cursor was drawn at the last takeDamage(), so its old place is repainted.
    struct DrawnCursor {
        int row = 0;
        int column = 0;
        bool visible = true;
        CursorShape shape = CursorShape::Block;
        bool operator==(const DrawnCursor&) const = default;
    } drawnCursor_;
    int mouseRow_ = 0;
    int mouseColumn_ = 0;
    int heldButton_ = -1; // the encoder's number of the button held, -1 for none
};
