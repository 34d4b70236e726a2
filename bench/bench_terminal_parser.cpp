// Parser throughput alone, with a handler that does no work: plain ASCII, coloured log lines,
// CJK text and a stream of nothing but control sequences, 32 MiB each.
#include "Terminal/TerminalParser.h"

#include <QByteArray>
#include <QElapsedTimer>

#include <cstdio>

namespace {

// Each stream grows to at least this size; repeated() stops after the line that crosses it, so a
// stream can run past 32 MiB by less than one line.
constexpr qsizetype streamSize = 32 * 1024 * 1024;

// Counts each callback, and the characters handed to the print calls, so the parser's dispatch
// runs in full while nothing is stored or drawn.
class CountingHandler : public TerminalParserHandler {
public:
    qint64 calls = 0;
    qint64 characters = 0;

    void printAscii(const char*, qsizetype count) override {
        ++calls;
        characters += count;
    }
    void print(const char32_t*, qsizetype count) override {
        ++calls;
        characters += count;
    }
    void execute(char32_t) override { ++calls; }
    void escDispatch(QByteArrayView, char) override { ++calls; }
    void csiDispatch(const TerminalParameters&, QByteArrayView, char) override { ++calls; }
    void oscDispatch(QByteArrayView, bool) override { ++calls; }
    void dcsDispatch(const TerminalParameters&, QByteArrayView, char, QByteArrayView) override {
        ++calls;
    }
};

QByteArray repeated(const QByteArray& line) {
    QByteArray stream;
    // Reserves one extra line because the last append can overshoot streamSize by up to
    // line.size() bytes.
    stream.reserve(streamSize + line.size());
    while (stream.size() < streamSize)
        stream += line;
    return stream;
}

void measure(const char* name, const QByteArray& stream) {
    CountingHandler handler;
    TerminalParser parser(handler);
    constexpr qsizetype readSize = 64 * 1024; // what a pseudo-terminal read hands over
    QElapsedTimer timer;
    timer.start();
    // The last slice takes only what is left: a 100-byte remainder past the last full 64 KiB gives
    // one final feed of 100 bytes.
    for (qsizetype at = 0; at < stream.size(); at += readSize)
        parser.feed(QByteArrayView(stream).sliced(at, qMin(readSize, stream.size() - at)));
    // Clamped to 1 ns so a zero reading cannot divide by zero in the rate below.
    const double seconds = qMax<qint64>(timer.nsecsElapsed(), 1) / 1e9;
    // The rate is in decimal megabytes (1e6 bytes), while the streams are sized in MiB.
    std::printf("%-20s %8.0f MB/s  %10lld calls\n", name, stream.size() / seconds / 1e6,
                static_cast<long long>(handler.calls));
}

} // namespace

int main() {
    measure("plain ASCII", repeated("The quick brown fox jumps over the lazy dog, 0123456789 "
                                    "times; nothing but printable text here.\r\n"));
    measure("coloured log", repeated("\x1b[32m2024-05-17\x1b[0m \x1b[1;34mINFO\x1b[0m worker[7]: "
                                     "request 1234 handled in 12ms, status=200\r\n"));
    measure("CJK", repeated("\x1b[36m42\x1b[0m 终端模拟器正在处理中文文本，每一行都包含宽字符"
                            "和标点。\x1b[1m粗体\x1b[0m\r\n"));
    measure("control sequences",
            repeated("\x1b[38:2::255:128:0;48;5;17m\x1b[2;5H\x1b[?25l\x1b]0;t\x07\x1b(0\x1b[K"));
    return 0;
}
