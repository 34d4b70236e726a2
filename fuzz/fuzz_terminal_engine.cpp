// Feeds arbitrary bytes to the terminal emulator and reads the whole buffer back. The byte
// 0xFE (never part of UTF-8, so absent from recorded sessions) followed by two bytes resizes
// the terminal; the bytes between such commands are fed in one piece.
#include "Terminal/TerminalEmulator.h"

#include <cstdio>
#include <cstdlib>

namespace {

constexpr char resizeCommand = char(0xFE);

void check(bool condition, const char* what) {
    if (condition)
        return;
    std::fprintf(stderr, "engine invariant broken: %s\n", what);
    std::abort();
}

void readBack(TerminalEmulator& emulator) {
    check(emulator.cursorRow() >= 0 && emulator.cursorRow() < emulator.rows(), "cursor row");
    check(emulator.cursorColumn() >= 0 && emulator.cursorColumn() <= emulator.columns(),
          "cursor column");
    for (int i = 0; i < emulator.lineCount(); ++i)
        emulator.lineText(i);
    emulator.title();
    emulator.takeDamage();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QByteArrayView input(reinterpret_cast<const char*>(data), qsizetype(size));
    TerminalEmulator emulator(24, 80);
    qsizetype answered = 0;
    QObject::connect(&emulator, &TerminalEmulator::output,
                     [&](const QByteArray& bytes) { answered += bytes.size(); });

    while (!input.isEmpty()) {
        if (input.front() == resizeCommand && input.size() >= 3) {
            emulator.resize(1 + uchar(input[1]) % 64, 1 + uchar(input[2]) % 160);
            readBack(emulator);
            input = input.sliced(3);
            continue;
        }
        qsizetype end = input.indexOf(resizeCommand, 1);
        if (end < 0)
            end = input.size();
        emulator.feed(input.first(end));
        readBack(emulator);
        input = input.sliced(end);
    }
    return 0;
}
