// Terminal throughput: `cat` of a 32 MiB file inside a shown TerminalView, against the
// emulator alone on the same bytes, each the least of three runs, and the memory of a tab with
// a full scrollback. The
// view's cost per byte is the processor time of Kelvo's side (main and reader threads) beyond
// the emulator's own; the share spent painting is timed around each paint event. Processor
// time, unlike the wall clock, does not count what other programs on the machine take. Then the
// latency of keys typed during such a flood, in a window on a virtual X server: until the program
// reads them, and until the server shows their echo.
#include "KelvoTest.h"

#include "Terminal/Terminal.h"
#include "Terminal/TerminalEmulator.h"
#include "TerminalView/TerminalView.h"
#include "XTyping.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtMath>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <mutex>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr qint64 fileSize = 32 * 1024 * 1024;

QByteArray makeText(bool cjk) {
    QByteArray text;
    text.reserve(fileSize + 256);
    for (int i = 0; text.size() < fileSize; ++i) {
        if (cjk) {
            text += "\x1b[36m" + QByteArray::number(i) +
                    "\x1b[0m 终端模拟器正在处理中文文本，每一行都包含宽字符和标点。"
                    "连接已断开 会话已结束 \x1b[1m粗体\x1b[0m\n";
        } else {
            text += "\x1b[32m2024-05-" + QByteArray::number(i % 28 + 10) +
                    "\x1b[0m \x1b[1;34mINFO\x1b[0m worker[" + QByteArray::number(i % 97) +
                    "]: request " + QByteArray::number(i) +
                    " handled in 12ms, status=200 path=/api/v1/items?page=3\n";
        }
    }
    return text;
}

long peakMemoryKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

long currentMemoryKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return 0;
}

double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + now.tv_nsec / 1e9;
}

// Processor time of every thread of this process, the reader's included.
double processSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

class TimedView : public TerminalView {
public:
    explicit TimedView(Terminal* terminal)
        : TerminalView(terminal) {}
    int frames = 0;
    double paintSeconds = 0;

protected:
    void paintEvent(QPaintEvent* event) override {
        const double start = threadSeconds();
        TerminalView::paintEvent(event);
        paintSeconds += threadSeconds() - start;
        ++frames;
    }
};

QFont benchFont() {
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPointSize(12);
    return font;
}

void sizeFor(TerminalView& view, int columns, int rows) {
    const QFontMetricsF metrics(benchFont());
    view.resize(qCeil(columns * metrics.horizontalAdvance(QLatin1Char('M'))) + 1,
                qCeil(metrics.height()) * rows);
    view.setTerminalFont(benchFont());
}

// Shown, in the bench font, with the given columns and rows.
void showWithGrid(TerminalView& view, int columns, int rows) {
    sizeFor(view, columns, rows);
    view.show();
    QCoreApplication::processEvents();
}

void startIn(Terminal& terminal, const QString& executable, const QStringList& arguments) {
    ProcessStart request;
    request.executable = executable;
    request.arguments = arguments;
    request.environment = QProcessEnvironment::systemEnvironment().toStringList();
    request.workingDirectory = QDir::tempPath();
    terminal.start(request);
}

// The machine is shared: each figure is the least of a few runs, the one least disturbed.
constexpr int runs = 3;

double emulatorSeconds(const QByteArray& text, int rows, int columns) {
    // The pty turns each "\n" into "\r\n"; the emulator alone gets the same.
    QByteArray converted = text;
    converted.replace("\n", "\r\n");
    double best = 0;
    for (int run = 0; run < runs; ++run) {
        TerminalEmulator emulator(rows, columns);
        const double start = threadSeconds();
        constexpr qsizetype chunk = 64 * 1024;
        for (qsizetype at = 0; at < converted.size(); at += chunk)
            emulator.feed(QByteArrayView(converted).sliced(at, qMin(chunk, converted.size() - at)));
        const double seconds = threadSeconds() - start;
        best = run == 0 ? seconds : qMin(best, seconds);
    }
    return best;
}

struct CatRun {
    double seconds = 0;
    double processor = 0;
    double paintSeconds = 0;
    int frames = 0;
};

CatRun catOnce(TimedView& view, const QString& path) {
    view.frames = 0;
    view.paintSeconds = 0;
    QSignalSpy ended(view.terminal(), &Terminal::finished);
    QElapsedTimer timer;
    timer.start();
    const double processStart = processSeconds();
    startIn(*view.terminal(), QStringLiteral("/bin/cat"), {path});
    ended.wait(600000);
    return {timer.nsecsElapsed() / 1e9, processSeconds() - processStart, view.paintSeconds,
            view.frames};
}

void runCat(const QString& path, const QByteArray& text, const char* name, int columns, int rows) {
    // A tab that has shown such text before: what a flood costs, not what a new tab costs
    // once (the pictures of its characters, the first touch of its window's pixels).
    Terminal terminal;
    TimedView view(&terminal);
    showWithGrid(view, columns, rows);
    QByteArray screen = text.left(64 * 1024);
    screen.replace("\n", "\r\n");
    terminal.feed(QByteArrayView(screen));
    view.repaint();
    CatRun best;
    for (int run = 0; run < runs; ++run) {
        const CatRun next = catOnce(view, path);
        if (run == 0 || next.processor < best.processor)
            best = next;
    }
    const double alone = emulatorSeconds(text, rows, columns);
    const double megabytes = text.size() / 1e6;
    std::printf("%-6s %3dx%-3d  view %6.2f s  %6.1f MB/s  frames %5d (%4.1f/s)  | emulator "
                "alone %6.2f s  %6.1f MB/s  | view/emulator %.2fx\n",
                name, columns, rows, best.seconds, megabytes / best.seconds, best.frames,
                best.frames / best.seconds, alone, megabytes / alone, best.seconds / alone);
    std::printf("%-6s %3dx%-3d  processor: view cost %5.1f ns/byte beyond the emulator's "
                "%5.1f, of it painting %5.1f ns/byte (%.2f ms a frame)\n",
                name, columns, rows, (best.processor - alone) * 1e9 / text.size(),
                alone * 1e9 / text.size(), best.paintSeconds * 1e9 / text.size(),
                best.frames ? best.paintSeconds * 1e3 / best.frames : 0);
    std::fflush(stdout);
}

// A screenful of the text painted again and again: the painting alone, without the
// machine's other load in the way of a flood.
void fullRepaint(const QByteArray& text, const char* name, int columns, int rows) {
    Terminal terminal;
    TimedView view(&terminal);
    sizeFor(view, columns, rows);
    QByteArray screen = text.left(64 * 1024);
    screen.replace("\n", "\r\n");
    terminal.feed(QByteArrayView(screen));
    view.show();
    QCoreApplication::processEvents();
    view.repaint(); // makes the pictures of the characters
    constexpr int repaints = 200;
    view.frames = 0;
    view.paintSeconds = 0;
    for (int i = 0; i < repaints; ++i)
        view.repaint();
    std::printf("%-6s %3dx%-3d  full-screen repaint %.3f ms (%.1f ns a cell)\n", name,
                view.columns(), view.rows(), view.paintSeconds * 1e3 / repaints,
                view.paintSeconds * 1e9 / repaints / (view.columns() * view.rows()));
}

void memoryPerTab() {
    constexpr int tabs = 10;
    QByteArray line(190, 'x');
    QByteArray text;
    for (int i = 0; i < 600; ++i)
        text += "\x1b[3" + QByteArray::number(i % 8) + "m" + line + "\x1b[0m\r\n";
    struct Tab {
        Terminal terminal;
        TerminalView view{&terminal};
    };
    const long before = currentMemoryKiB();
    std::vector<std::unique_ptr<Tab>> views;
    for (int i = 0; i < tabs; ++i) {
        auto tab = std::make_unique<Tab>();
        sizeFor(tab->view, 200, 50);
        tab->terminal.feed(QByteArrayView(text));
        views.push_back(std::move(tab));
    }
    const long after = currentMemoryKiB();
    std::printf("memory per tab with a full scrollback at %dx%d: %.2f MB\n",
                views[0]->view.columns(), views[0]->view.rows(), (after - before) / 1024.0 / tabs);
}

qint64 monotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

bool writeAll(int fd, const char* data, qsizetype size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

// The program in the tab for the key measurement: floods its terminal with a file below a
// fixed top row, and echoes every key it reads into that row, as an editor redraws, noting
// when it read it.
int floodChild(const char* textPath, const char* stampsPath) {
    QFile text(QString::fromLocal8Bit(textPath));
    QFile stamps(QString::fromLocal8Bit(stampsPath));
    if (!text.open(QIODevice::ReadOnly) ||
        !stamps.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return 1;
    const QByteArray flood = text.readAll();
    termios mode{};
    tcgetattr(STDIN_FILENO, &mode);
    mode.c_lflag &= ~(ICANON | ECHO);
    mode.c_cc[VMIN] = 1;
    mode.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &mode);
    winsize size{};
    ioctl(STDOUT_FILENO, TIOCGWINSZ, &size);
    const QByteArray setup = "\x1b[2J\x1b[2;" + QByteArray::number(size.ws_row) + "r\x1b[" +
                             QByteArray::number(size.ws_row) + ";1H";
    writeAll(STDOUT_FILENO, setup.constData(), setup.size());

    std::mutex terminal; // whole lines and whole echoes, never one inside the other
    // An echo goes out before the next line, as a program that reads its keys does; a mutex
    // alone would let the flood take it again and again first.
    std::atomic<bool> echoWaiting = false;
    std::thread([&] {
        char key;
        while (::read(STDIN_FILENO, &key, 1) == 1) {
            const QByteArray stamp = key + (' ' + QByteArray::number(monotonicNs())) + '\n';
            stamps.write(stamp);
            const QByteArray echo = "\x1b"
                                    "7\x1b[1;1H" +
                                    QByteArray(1, key) +
                                    "\x1b"
                                    "8";
            echoWaiting = true;
            std::lock_guard lock(terminal);
            echoWaiting = false;
            writeAll(STDOUT_FILENO, echo.constData(), echo.size());
        }
    }).detach();
    // Several times over, for enough keys to count.
    constexpr qsizetype chunk = 4096;
    constexpr int floods = 5;
    for (int round = 0; round < floods; ++round) {
        for (qsizetype at = 0; at < flood.size();) {
            qsizetype end = qMin(flood.size(), at + chunk);
            const qsizetype lineEnd = flood.lastIndexOf('\n', end - 1);
            if (end < flood.size() && lineEnd >= at)
                end = lineEnd + 1;
            while (echoWaiting)
                std::this_thread::yield();
            std::lock_guard lock(terminal);
            writeAll(STDOUT_FILENO, flood.constData() + at, end - at);
            at = end;
        }
    }
    ::_exit(0);
}

struct Figures {
    double median = 0;
    double max = 0;
    std::size_t count = 0;
};

Figures figures(std::vector<double> values) {
    Figures result;
    result.count = values.size();
    if (values.empty())
        return result;
    std::sort(values.begin(), values.end());
    result.median = values[values.size() / 2];
    result.max = values.back();
    return result;
}

// A typed key: when it was pressed, and when the window first showed its echo (0: never).
struct TypedKey {
    char letter;
    qint64 pressed;
    qint64 shown;
};

// Keys typed at the X server while the flood runs, each one once the echo of the one before
// shows or a second went by, at uneven moments; each timed until the window's top left cell
// changes on the server.
std::vector<TypedKey> typeDuringFlood(quint32 window, const QRect& cell,
                                      const std::atomic<bool>& flooding) {
    XTyping typist;
    std::vector<TypedKey> keys;
    QRandomGenerator random(11);
    for (int i = 0; flooding; ++i) {
        const char letter = char('a' + i % 26);
        const QByteArray before = typist.pixels(window, cell);
        TypedKey key{letter, monotonicNs(), 0};
        typist.typeLetter(letter);
        while (flooding && monotonicNs() - key.pressed < 1000000000) {
            if (typist.pixels(window, cell) != before) {
                key.shown = monotonicNs();
                break;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        keys.push_back(key);
        std::this_thread::sleep_for(std::chrono::milliseconds(random.bounded(40, 80)));
    }
    return keys;
}

void keyLatency(const QString& textPath, int columns, int rows, const QTemporaryDir& dir) {
    Terminal terminal;
    TerminalView view(&terminal);
    view.move(0, 0);
    showWithGrid(view, columns, rows);
    view.activateWindow();
    if (!QTest::qWaitForWindowActive(&view)) {
        std::printf("keys: the window did not become active\n");
        return;
    }
    {
        // A first key before the program runs: Qt reads the keyboard's map on the first one.
        XTyping typist;
        typist.movePointer(view.width() / 2, view.height() / 2);
        typist.typeLetter('z');
        QTest::qWait(100);
    }
    QSignalSpy ended(&terminal, &Terminal::finished);
    const QString stampsPath = dir.filePath(QStringLiteral("stamps-%1").arg(columns));
    startIn(terminal, QCoreApplication::applicationFilePath(),
            {QStringLiteral("--flood-child"), textPath, stampsPath});
    // The program reads keys from when the flood shows.
    if (!QTest::qWaitFor([&] { return terminal.bufferText().contains(QStringLiteral("INFO")); },
                         60000)) {
        std::printf("keys: the flood did not start\n");
        return;
    }
    const qreal ratio = view.devicePixelRatioF();
    const QFontMetricsF metrics(view.terminalFont());
    const QRect cell(0, 0, qFloor(metrics.horizontalAdvance(QLatin1Char('M')) * ratio),
                     qFloor(metrics.height() * ratio));
    std::atomic<bool> flooding = true;
    std::vector<TypedKey> keys;
    std::thread typist(
        [&, window = quint32(view.winId())] { keys = typeDuringFlood(window, cell, flooding); });
    ended.wait(600000);
    flooding = false;
    typist.join();

    // The program reads keys in the order typed; a key after its end reached nobody.
    QFile stampsFile(stampsPath);
    stampsFile.open(QIODevice::ReadOnly);
    const QList<QByteArray> stamps = stampsFile.readAll().split('\n');
    std::vector<double> toProgram;
    std::vector<double> toPixels;
    for (std::size_t i = 0; i < keys.size() && qsizetype(i) < stamps.size(); ++i) {
        const QList<QByteArray> fields = stamps.at(qsizetype(i)).split(' ');
        if (fields.size() != 2 || fields.at(0) != QByteArray(1, keys[i].letter))
            break;
        toProgram.push_back((fields.at(1).toLongLong() - keys[i].pressed) / 1e6);
        if (keys[i].shown)
            toPixels.push_back((keys[i].shown - keys[i].pressed) / 1e6);
    }
    const Figures program = figures(toProgram);
    const Figures pixels = figures(toPixels);
    std::printf("keys during an ascii flood %3dx%-3d  key to program: median %5.1f ms, max %6.1f ms"
                "  | key to changed pixels: median %5.1f ms, max %6.1f ms  (%zu keys, %zu echoes "
                "shown)\n",
                view.columns(), view.rows(), program.median, program.max, pixels.median, pixels.max,
                program.count, pixels.count);
    std::fflush(stdout);
}

// The key figures need a real window system: they run in a process of their own on a
// virtual X server.
void keyLatencyUnderX(const QString& textPath) {
    if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty()) {
        std::printf("keys during a flood: skipped, xvfb-run is missing (Debian package xvfb)\n");
        return;
    }
    std::printf("keys during a flood: the real view in a window on Xvfb, keys pressed through "
                "XTEST, pixels read back from the X server\n");
    std::fflush(stdout);
    QProcess run;
    run.setProcessChannelMode(QProcess::ForwardedChannels);
    run.start(QStringLiteral("xvfb-run"),
              {QStringLiteral("-a"), QStringLiteral("-s"),
               QStringLiteral("-screen 0 1920x1200x24 -nolisten tcp"),
               QCoreApplication::applicationFilePath(), QStringLiteral("--typed-keys"), textPath});
    run.waitForFinished(-1);
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && qstrcmp(argv[1], "--flood-child") == 0)
        return floodChild(argv[2], argv[3]);
    kelvo::test::isolateEnvironment();
    if (argc == 3 && qstrcmp(argv[1], "--typed-keys") == 0) {
        qputenv("QT_QPA_PLATFORM", "xcb");
        QApplication app(argc, argv);
        QTemporaryDir dir;
        const QString textPath = QString::fromLocal8Bit(argv[2]);
        keyLatency(textPath, 80, 24, dir);
        keyLatency(textPath, 200, 50, dir);
        return 0;
    }
    QApplication app(argc, argv);
    // First, while the heap holds nothing freed that the tabs could reuse unseen.
    memoryPerTab();
    QTemporaryDir dir;
    for (const bool cjk : {false, true}) {
        const QByteArray text = makeText(cjk);
        const QString path =
            dir.filePath(cjk ? QStringLiteral("cjk.txt") : QStringLiteral("ascii.txt"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
            return 1;
        file.close();
        for (const auto& [columns, rows] : {std::pair(80, 24), std::pair(200, 50)})
            fullRepaint(text, cjk ? "cjk" : "ascii", columns, rows);
        runCat(path, text, cjk ? "cjk" : "ascii", 80, 24);
        runCat(path, text, cjk ? "cjk" : "ascii", 200, 50);
        if (!cjk)
            keyLatencyUnderX(path);
    }
    std::printf("peak memory (ru_maxrss): %.1f MB\n", peakMemoryKiB() / 1024.0);
    return 0;
}
