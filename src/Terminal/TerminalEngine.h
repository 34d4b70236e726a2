// The inside of TerminalEmulator: carries out on the terminal's state and cells what the
// parser finds in a program's output, and answers the program's queries, as xterm does.
//
// Split by family: TerminalEngine.cpp (text, controls, ESC sequences, cursor movement),
// TerminalEngineCsi.cpp (CSI sequences and editing), TerminalEngineModes.cpp (modes, screens,
// saved cursors, resets), TerminalEngineStrings.cpp (OSC and DCS strings) and
// TerminalEngineReports.cpp (answers to queries).
#pragma once

#include "Terminal/TerminalBuffer.h"
#include "Terminal/TerminalPalette.h"
#include "Terminal/TerminalParser.h"
#include "Terminal/TerminalState.h"

class TerminalEmulator;

class TerminalEngine final : public TerminalParserHandler {
public:
    TerminalEngine(TerminalEmulator& emulator, int rows, int columns);

    void feed(QByteArrayView bytes) { parser_.feed(bytes); }
    void resize(int rows, int columns);
    void programEnded();

    void printAscii(const char* bytes, qsizetype count) override;
    void print(const char32_t* characters, qsizetype count) override;
    void execute(char32_t control) override;
    void escDispatch(QByteArrayView intermediates, char final) override;
    void csiDispatch(const TerminalParameters& parameters, QByteArrayView intermediates,
                     char final) override;
    void oscDispatch(QByteArrayView payload, bool bellTerminated) override;
    void dcsDispatch(const TerminalParameters& parameters, QByteArrayView intermediates, char final,
                     QByteArrayView payload) override;

    TerminalBuffer buffer;
    TerminalState state;
    TerminalPalette theme;  // the colours the view set
    TerminalPalette colors; // the colours shown: the theme's, as programs changed them
    // Sequences, controls, modes and requests met so far that the engine has no case for:
    // ignored as xterm ignores what it does not know. The table of sequences is checked
    // against it.
    quint64 unknownSequences = 0;
    int cellWidth = 0; // pixels, for window reports; 0 while unknown
    int cellHeight = 0;

private:
    // Text.
    void writeAscii(const char* bytes, qsizetype count);
    void put(char32_t character, int width);
    void combine(char32_t mark);
    void wrap();
    // REP: `character` again, when the text right before was a printed character.
    void repeat(int count, char32_t character);
    // `count` copies written over what is there, whatever the insert mode.
    void overwriteRepeated(int count, char32_t character, int width);
    char32_t translate(char c);
    TerminalCell blank() const;

    // Cursor movement; each ends a pending wrap.
    void moveTo(int row, int column);
    void moveToOrigin(int row, int column); // from the margins' corner in origin mode
    void cursorUp(int count);
    void cursorDown(int count);
    void cursorForward(int count);
    void cursorBackward(int count);
    // Backward past the left margin in reverse wraparound: on along the rows above.
    void cursorBackwardWrapping(int count, int left);
    void carriageReturn();
    void index();
    void reverseIndex();
    void backIndex();
    void forwardIndex();
    void tabForward(int count);
    void tabBackward(int count);
    // The end of the cursor's row for text: the right margin, or the screen's edge when the
    // cursor stands beyond the margin.
    int rightEdge() const;
    TerminalRect scrollRegion() const;

    // CSI, by kind.
    void csiPlain(const TerminalParameters& parameters, char final);
    void csiIntermediate(const TerminalParameters& parameters, QByteArrayView intermediates,
                         char final);
    void eraseInDisplay(int mode, bool selective);
    void eraseInLine(int mode, bool selective);
    void insertLines(int count, bool insert);
    // DECSTBM, DECSLRM: [first, end) of a screen side `size` long.
    void setMargins(const TerminalParameters& parameters, int size, int& first, int& end);
    TerminalRect rectangle(const TerminalParameters& parameters, int first) const;
    void copyRectangle(const TerminalParameters& parameters);
    void fillRectangle(const TerminalParameters& parameters);
    void setCursorStyle(int style);

    // Modes, screens, saved cursors, resets.
    void setModes(const TerminalParameters& parameters, bool dec, bool on);
    void setMode(int mode, bool dec, bool on);
    int modeReport(int mode, bool dec) const;
    void saveModes(const TerminalParameters& parameters);
    void restoreModes(const TerminalParameters& parameters);
    void setMouseTracking(MouseTracking tracking, bool on);
    void setMouseEncoding(MouseEncoding encoding, bool on);
    void useAlternateScreen(bool alternate);
    void saveCursor();
    void restoreCursor();
    void softReset();
    void fullReset();

    // Strings.
    void setTitle(QByteArrayView text);
    void setHyperlink(QByteArrayView argument);
    void paletteColors(QByteArrayView arguments, bool bellTerminated);
    void resetPaletteColors(QByteArrayView arguments);
    void dynamicColors(int first, QByteArrayView arguments, bool bellTerminated);
    void resetDynamicColor(int which);
    quint32 dynamicColor(int which) const;
    void setDynamicColor(int which, quint32 rgb);
    void colorsChanged();

    // Answers.
    void answer(const QByteArray& bytes);
    QByteArray csi() const;
    QByteArray osc() const;
    QByteArray dcs() const;
    QByteArray st() const;
    void deviceAttributes(const TerminalParameters& parameters, bool secondary);
    void statusReport(const TerminalParameters& parameters, bool dec);
    void decStatusReport(int request, int argument);
    void modeRequest(const TerminalParameters& parameters, bool dec);
    void windowReport(const TerminalParameters& parameters);
    void versionReport(const TerminalParameters& parameters);
    void statusStringRequest(QByteArrayView request);
    QByteArray statusString(QByteArrayView request) const;

    TerminalEmulator& emulator_;
    TerminalParser parser_{*this};
};
