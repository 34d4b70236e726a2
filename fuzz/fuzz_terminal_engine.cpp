// Feeds arbitrary bytes to the terminal emulator and reads the whole buffer back. The byte
// 0xFE (never part of UTF-8, so absent from recorded sessions) followed by two bytes resizes
// the terminal (the first few times in an input); the bytes between such commands are fed in
// one piece. For one input in eight (chosen by the input's hash, so a finding repeats), a
// second emulator takes the same bytes one at a time: both must end alike, as a program's
// output may reach the terminal cut anywhere. Feeding byte by byte costs many times the rest,
// so doing it for every input would keep the fuzzer to a few inputs a second.
#include "EmulatorChecks.h"

#include <optional>

namespace {

using fuzz::check;
using fuzz::readBack;
using fuzz::sideFromByte;

constexpr char resizeCommand = char(0xFE);
// Each resize of a large screen rewraps hundreds of lines: more would only slow the fuzzer.
constexpr int maxResizes = 16;

bool comparesSplitFeeding(QByteArrayView input) {
    quint32 hash = 2166136261u;
    for (const char byte : input)
        hash = (hash ^ uchar(byte)) * 16777619u;
    return hash % 8 == 0;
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
    const bool split = comparesSplitFeeding(input);
    TerminalEmulator emulator(24, 80);
    std::optional<TerminalEmulator> pieces;
    QByteArray answers;
    QByteArray piecesAnswers;
    QObject::connect(&emulator, &TerminalEmulator::answer,
                     [&](const QByteArray& bytes) { answers += bytes; });
    if (split) {
        pieces.emplace(24, 80);
        QObject::connect(&*pieces, &TerminalEmulator::answer,
                         [&](const QByteArray& bytes) { piecesAnswers += bytes; });
    }

    int resizes = 0;
    while (!input.isEmpty()) {
        if (input.front() == resizeCommand && input.size() >= 3) {
            if (++resizes <= maxResizes) {
                const int rows = sideFromByte(uchar(input[1]), 64, 300);
                const int columns = sideFromByte(uchar(input[2]), 160, 500);
                emulator.resize(rows, columns);
                if (pieces)
                    pieces->resize(rows, columns);
                readBack(emulator, false);
            }
            input = input.sliced(3);
            continue;
        }
        qsizetype end = input.indexOf(resizeCommand, 1);
        if (end < 0)
            end = input.size();
        emulator.feed(input.first(end));
        for (qsizetype i = 0; pieces && i < end; ++i)
            pieces->feed(input.sliced(i, 1));
        readBack(emulator, false);
        input = input.sliced(end);
    }
    readBack(emulator, true);
    if (pieces) {
        checkSame(emulator, *pieces);
        check(answers == piecesAnswers, "same answers whatever the split");
    }
    return 0;
}
