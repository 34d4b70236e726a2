// How long hostile output holds the window's event loop: each stream of the hostile table is
// printed by `cat` through a real Terminal and pseudo-terminal at 300x500, while a 1 ms timer
// measures the longest gap between two turns of the event loop and a key is typed meanwhile,
// which a program beside `cat` must read. Then Ctrl over a line of a megabyte of brackets, and a
// million distinct characters with combining marks.
#include "HostileStreams.h"

#include "Terminal/Terminal.h"
#include "Terminal/TerminalLinks.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

constexpr int rows = 300;
constexpr int columns = 500;
constexpr qsizetype streamSize = 1024 * 1024;
// A stream still printing after this long is cut short: its figure is then over the part
// printed, and the gap stands.
constexpr qint64 streamLimitMs = 20000;
constexpr qint64 keyAfterMs = 100;

struct Stall {
    qint64 longestGapMs = 0;
    qint64 printMs = 0;
    bool finished = false;
    qint64 keyMs = -1; // from typing it until the program read it; -1 when it never did
};

void waitFor(const std::function<bool()>& done, qint64 limitMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
}

Stall printThroughTerminal(const QString& streamPath, const QString& keyPath) {
    Terminal terminal;
    terminal.resize({rows, columns, 0, 0});
    bool ended = false;
    QObject::connect(&terminal, &Terminal::finished, [&] { ended = true; });

    Stall stall;
    QElapsedTimer sinceTick;
    QTimer ticks;
    ticks.setTimerType(Qt::PreciseTimer);
    ticks.setInterval(1);
    QObject::connect(&ticks, &QTimer::timeout,
                     [&] { stall.longestGapMs = qMax(stall.longestGapMs, sinceTick.restart()); });

    // The program reads one key in raw mode while `cat` prints.
    ProcessStart request;
    request.executable = QStringLiteral("/bin/sh");
    request.arguments = {QStringLiteral("-c"),
                         QStringLiteral("stty raw -echo; cat \"$1\" & head -c 1 > \"$2\"; wait"),
                         QStringLiteral("sh"), streamPath, keyPath};
    request.environment = {QStringLiteral("PATH=/usr/bin:/bin")};
    QElapsedTimer clock;
    clock.start();
    sinceTick.start();
    ticks.start();
    terminal.start(request);

    QElapsedTimer sinceKey;
    QTimer::singleShot(keyAfterMs, [&] {
        terminal.send(QStringLiteral("k"));
        sinceKey.start();
    });
    QTimer keyWatch;
    keyWatch.setInterval(1);
    QObject::connect(&keyWatch, &QTimer::timeout, [&] {
        if (stall.keyMs < 0 && sinceKey.isValid() && QFileInfo(keyPath).size() > 0)
            stall.keyMs = sinceKey.elapsed();
    });
    keyWatch.start();

    waitFor([&] { return ended; }, streamLimitMs);
    stall.printMs = clock.elapsed();
    stall.finished = ended;
    ticks.stop();
    if (!ended) {
        terminal.terminate();
        waitFor([&] { return ended; }, 2000);
    }
    if (stall.keyMs < 0 && sinceKey.isValid() && QFileInfo(keyPath).size() > 0)
        stall.keyMs = sinceKey.elapsed();
    return stall;
}

// What a Ctrl press over the text costs: the link under the pointer, on the address and on
// the brackets.
void ctrlOverBrackets() {
    TerminalEmulator emulator(rows, columns);
    const QByteArray bytes = bench::HostileStream{"", "http://e.example/", ")"}.bytes(streamSize);
    emulator.feed(bytes);
    QElapsedTimer clock;
    clock.start();
    int links = 0;
    for (int index = 0; index < emulator.lineCount(); index += 37)
        links += linkAt(emulator, index, index % columns) ? 1 : 0;
    const int presses = (emulator.lineCount() + 36) / 37;
    std::printf("Ctrl over a line of 1 MiB of brackets: %.2f ms a press (%d presses)\n",
                double(clock.nsecsElapsed()) / 1e6 / presses, presses);
}

// A million distinct characters with marks: none loses its mark.
void distinctCombinations() {
    TerminalEmulator emulator(rows, columns);
    constexpr int count = 1000000;
    constexpr int bases = 40000;
    QElapsedTimer clock;
    clock.start();
    QString text;
    for (int i = 0; i < count; ++i) {
        const char32_t pair[] = {char32_t(0x20000 + i % bases), char32_t(0x300 + i / bases)};
        text += QString::fromUcs4(pair, 2);
        if (text.size() >= 64 * 1024) {
            emulator.feed(text.toUtf8());
            text.clear();
        }
    }
    emulator.feed(text.toUtf8());
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    int cells = 0;
    int marked = 0;
    for (int i = 0; i < emulator.lineCount(); ++i) {
        for (const TerminalCell& cell : emulator.line(i).cells) {
            if (cell.ch == 0 || (cell.attrs & CellAttribute::WideTail))
                continue;
            ++cells;
            marked += emulator.cellText(cell).toUcs4().size() == 2 ? 1 : 0;
        }
    }
    std::printf("1,000,000 distinct characters with marks: %.2f s, %d of %d kept shown with "
                "their mark\n",
                seconds, marked, cells);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QFile loadAverage(QStringLiteral("/proc/loadavg"));
    if (loadAverage.open(QIODevice::ReadOnly))
        std::printf("load average: %s", loadAverage.readAll().constData());
    QTemporaryDir folder;
    std::printf("%-22s %10s %10s %s\n", "stream (1 MiB, 300x500)", "longest gap", "printed in",
                "key typed at 0.1 s");
    const QStringList only = app.arguments().mid(1);
    for (const bench::HostileStream& stream : bench::hostileStreams()) {
        if (!only.isEmpty() && !only.contains(QString::fromUtf8(stream.name)))
            continue;
        const QString streamPath = folder.filePath(QStringLiteral("stream"));
        const QString keyPath = folder.filePath(QStringLiteral("key"));
        QFile::remove(keyPath);
        QFile file(streamPath);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 1;
        file.write(stream.bytes(streamSize));
        file.close();
        const Stall stall = printThroughTerminal(streamPath, keyPath);
        const QByteArray key = stall.keyMs >= 0
                                   ? "read after " + QByteArray::number(stall.keyMs) + " ms"
                                   : QByteArray("never read");
        std::printf("%-22s %8lld ms %8lld ms%s %s\n", stream.name,
                    static_cast<long long>(stall.longestGapMs),
                    static_cast<long long>(stall.printMs), stall.finished ? " " : "+",
                    key.constData());
        std::fflush(stdout);
    }
    if (only.isEmpty()) {
        ctrlOverBrackets();
        distinctCombinations();
    }
    return 0;
}
