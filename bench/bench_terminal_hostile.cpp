// What hostile output costs the emulator: streams that repeat one screen-wide operation (a
// scroll, an erase, a fill, a reset, a repeat with a huge count), in seconds of processor time
// per megabyte at a small and a huge window, beside plain text and `seq`.
//
// Usage: bench_terminal_hostile [megabytes per stream, default 0.25] [only streams named so]
#include "Terminal/TerminalEmulator.h"

#include <QByteArray>
#include <QList>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

struct Stream {
    const char* name;
    QByteArray setup; // fed first, not timed
    QByteArray unit;  // repeated up to the stream's size
};

QList<Stream> streams() {
    // Left and right margins one column in from the left, the cursor inside them.
    const QByteArray margins = "\x1b[?69h\x1b[2s\x1b[1;2H";
    QByteArray seq;
    for (int i = 1; i <= 100000; ++i)
        seq += QByteArray::number(i) + "\r\n";
    return {
        {"plain text", {}, "The quick brown fox jumps over the lazy dog, 0123456789.\r\n"},
        {"seq", {}, seq},
        {"REP in margins", margins, "x\x1b[65535b"},
        {"REP of a wide character", {}, "\xe4\xb8\xad\x1b[65535b"},
        {"RIS",
         {},
         "\x1b"
         "c"},
        {"LF in margins", margins, "\n"},
        {"text and LF in margins", margins, "line of text\r\n"},
        {"RI in margins", margins, "\x1bM"},
        {"DECALN", {}, "\x1b#8"},
        {"ED 2", {}, "\x1b[2J"},
        {"DECALN and ED 2", {}, "\x1b#8\x1b[2J"},
        {"REP in insert mode", "\x1b[4h", "x\x1b[65535b"},
        {"IL 65535", {}, "\x1b[65535L"},
        {"DL 65535", {}, "\x1b[65535M"},
        {"SL 65535", {}, "\x1b[65535 @"},
        {"SR 65535", {}, "\x1b[65535 A"},
        {"SU 65535", {}, "\x1b[65535S"},
        {"SD 65535", {}, "\x1b[65535T"},
        {"DECIC 65535", {}, "\x1b[65535'}"},
        {"DECDC 65535", {}, "\x1b[65535'~"},
        {"REP", {}, "x\x1b[65535b"},
        {"mode 1047 flips", {}, "\x1b[?1047h\x1b[?1047l"},
        {"DECCRA whole screen", {}, "\x1b[1;1;9999;9999;1;2;2;1$v"},
        {"DECCRA of a screen of text", QByteArray(300 * 500, 'x'), "\x1b[1;1;9999;9999;1;2;2;1$v"},
    };
}

double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Seconds per megabyte of `stream` at the given size, fed as a pseudo-terminal hands it over,
// the damage taken after each read as a view would.
double secondsPerMegabyte(const Stream& stream, qsizetype size, int rows, int columns) {
    QByteArray bytes;
    bytes.reserve(size + stream.unit.size());
    while (bytes.size() < size)
        bytes += stream.unit;
    TerminalEmulator emulator(rows, columns);
    emulator.feed(stream.setup);
    emulator.takeDamage();
    constexpr qsizetype readSize = 4096;
    const double start = threadSeconds();
    for (qsizetype at = 0; at < bytes.size(); at += readSize) {
        emulator.feed(QByteArrayView(bytes).sliced(at, qMin(readSize, bytes.size() - at)));
        emulator.takeDamage();
    }
    return (threadSeconds() - start) / (double(bytes.size()) / 1e6);
}

} // namespace

int main(int argc, char** argv) {
    const double megabytes = argc > 1 ? std::atof(argv[1]) : 0.25;
    const auto size = qsizetype(qMax(0.001, megabytes) * 1024 * 1024);
    std::printf("%-26s %12s %12s\n", "s/MB", "50x200", "300x500");
    const QByteArray only = argc > 2 ? QByteArray(argv[2]) : QByteArray();
    for (const Stream& stream : streams()) {
        if (!only.isEmpty() && !QByteArray(stream.name).contains(only))
            continue;
        const double small = secondsPerMegabyte(stream, size, 50, 200);
        const double large = secondsPerMegabyte(stream, size, 300, 500);
        std::printf("%-26s %12.3f %12.3f\n", stream.name, small, large);
        std::fflush(stdout);
    }
    return 0;
}
