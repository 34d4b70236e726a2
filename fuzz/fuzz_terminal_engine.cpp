// Feeds arbitrary bytes to the terminal emulator and reads the whole buffer back. The byte
// 0xFE (never part of UTF-8, so absent from recorded sessions) followed by two bytes resizes
// the terminal (the first few times in an input); the bytes between such commands are fed in
// one piece. A second emulator takes the same bytes one at a time: both must end alike, as a
// program's output may reach the terminal cut anywhere.
#include "Terminal/TerminalEmulator.h"

#include <cstdio>
#include <cstdlib>

namespace {

constexpr char resizeCommand = char(0xFE);
// Each resize of a large screen rewraps hundreds of lines: more would only slow the fuzzer.
constexpr int maxResizes = 16;

void check(bool condition, const char* what) {
    if (condition)
        return;
    std::fprintf(stderr, "engine invariant broken: %s\n", what);
    std::abort();
}

// Mostly small sizes, which keep the fuzzer fast; the top four byte values give sizes up to
// `large`, so big screens and the way back from them are tried too.
int sideFromByte(uchar byte, int small, int large) {
    constexpr uchar firstLarge = 0xFC;
    return byte < firstLarge ? 1 + byte % small : large - (byte - firstLarge) * 7;
}

void checkLine(const TerminalLine& line, int columns) {
    check(int(line.cells.size()) == columns, "every line as wide as the screen");
    // One column cannot hold a wide character: reflow puts its halves on two rows, so that it
    // comes back whole on a wider screen.
    if (columns == 1)
        return;
    for (int column = 0; column < columns; ++column) {
        const quint16 attrs = line.cells[size_t(column)].attrs;
        if (attrs & CellAttribute::Wide)
            check(column + 1 < columns &&
                      (line.cells[size_t(column + 1)].attrs & CellAttribute::WideTail),
                  "a wide character has its second half");
        if (attrs & CellAttribute::WideTail)
            check(column > 0 && (line.cells[size_t(column - 1)].attrs & CellAttribute::Wide),
                  "a second half follows its wide character");
    }
}

// The screen after each step, the scrollback too at the end.
void readBack(TerminalEmulator& emulator, bool withScrollback) {
    check(emulator.cursorRow() >= 0 && emulator.cursorRow() < emulator.rows(), "cursor row");
    check(emulator.cursorColumn() >= 0 && emulator.cursorColumn() < emulator.columns(),
          "cursor column");
    check(emulator.scrollbackCount() <= TerminalEmulator::scrollbackLimit, "scrollback limit");
    for (int i = withScrollback ? 0 : emulator.scrollbackCount(); i < emulator.lineCount(); ++i) {
        checkLine(emulator.line(i), emulator.columns());
        emulator.lineText(i);
    }
    emulator.title();
    emulator.takeDamage();
}

void checkSame(const TerminalEmulator& whole, const TerminalEmulator& pieces) {
    check(whole.rows() == pieces.rows() && whole.columns() == pieces.columns(), "same size");
    check(whole.cursorRow() == pieces.cursorRow() && whole.cursorColumn() == pieces.cursorColumn(),
          "same cursor");
    check(whole.lineCount() == pieces.lineCount(), "same number of lines");
    for (int i = 0; i < whole.lineCount(); ++i) {
        const TerminalLine& a = whole.line(i);
        const TerminalLine& b = pieces.line(i);
        check(a.wrapped == b.wrapped && a.cells == b.cells, "same cells whatever the split");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QByteArrayView input(reinterpret_cast<const char*>(data), qsizetype(size));
    TerminalEmulator emulator(24, 80);
    TerminalEmulator pieces(24, 80);
    QByteArray answers;
    QByteArray piecesAnswers;
    QObject::connect(&emulator, &TerminalEmulator::answer,
                     [&](const QByteArray& bytes) { answers += bytes; });
    QObject::connect(&pieces, &TerminalEmulator::answer,
                     [&](const QByteArray& bytes) { piecesAnswers += bytes; });

    int resizes = 0;
    while (!input.isEmpty()) {
        if (input.front() == resizeCommand && input.size() >= 3) {
            if (++resizes <= maxResizes) {
                const int rows = sideFromByte(uchar(input[1]), 64, 300);
                const int columns = sideFromByte(uchar(input[2]), 160, 500);
                emulator.resize(rows, columns);
                pieces.resize(rows, columns);
                readBack(emulator, false);
            }
            input = input.sliced(3);
            continue;
        }
        qsizetype end = input.indexOf(resizeCommand, 1);
        if (end < 0)
            end = input.size();
        emulator.feed(input.first(end));
        for (qsizetype i = 0; i < end; ++i)
            pieces.feed(input.sliced(i, 1));
        readBack(emulator, false);
        input = input.sliced(end);
    }
    readBack(emulator, true);
    checkSame(emulator, pieces);
    check(answers == piecesAnswers, "same answers whatever the split");
    return 0;
}
