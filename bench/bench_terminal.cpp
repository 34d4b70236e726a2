// Terminal throughput: `cat` of a 32 MiB file inside a shown TerminalView, against the
// emulator alone on the same bytes, each the least of three runs, and the memory of a tab with
// a full scrollback. The
// view's cost per byte is the processor time of Kelvo's side (main and reader threads) beyond
// the emulator's own; the share spent painting is timed around each paint event. Processor
// time, unlike the wall clock, does not count what other programs on the machine take. Then the
// latency of keys typed during such a flood, in a window on a virtual X server: until the program
// reads them, and until the server shows their echo. Last, a table of workloads on that server,
// Kelvo beside urxvt and beside what the pseudo-terminal alone carries.
#include "KelvoTest.h"
#include "ReferenceTerminals.h"
#include "TerminalTexts.h"

#include "Terminal/Terminal.h"
#include "Terminal/TerminalEmulator.h"
#include "TerminalView/TerminalView.h"
#include "XTyping.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFontInfo>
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

// The least processor time of a few `cat path` in a tab that has shown such text before:
// what a flood costs, not what a new tab costs once (the shapes of its characters, the first
// touch of its window's pixels).
CatRun bestCat(const QString& path, const QByteArray& text, int columns, int rows) {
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
    return best;
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

void runCat(const QString& path, const QByteArray& text, const char* name, int columns, int rows) {
    const CatRun best = bestCat(path, text, columns, rows);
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

// Chinese text from a large alphabet against the same amount from a small one: a cost that
// grows with the number of distinct characters shows here.
void alphabetSizes(const QTemporaryDir& dir) {
    constexpr qsizetype size = 16 * 1024 * 1024;
    double processor[2] = {};
    const int alphabets[2] = {2000, 12000};
    for (int i = 0; i < 2; ++i) {
        const QByteArray text = TerminalTexts::chineseUniform(size, alphabets[i]);
        const QString path = dir.filePath(QStringLiteral("alphabet-%1.txt").arg(alphabets[i]));
        if (!writeFile(path, text))
            return;
        processor[i] = bestCat(path, text, 200, 50).processor;
    }
    std::printf("chinese from %d characters against %d, 16 MiB at 200x50: processor %.2f s "
                "against %.2f s, %.2fx\n",
                alphabets[1], alphabets[0], processor[1], processor[0],
                processor[1] / processor[0]);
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
    double p90 = 0;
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
    result.p90 = values[values.size() * 9 / 10];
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
    std::printf("keys during an ascii flood %3dx%-3d  key to program: median %5.1f ms, p90 %5.1f "
                "ms, max %6.1f ms  | key to changed pixels: median %5.1f ms, p90 %5.1f ms, max "
                "%6.1f ms  (%zu keys, %zu echoes shown)\n",
                view.columns(), view.rows(), program.median, program.p90, program.max,
                pixels.median, pixels.p90, pixels.max, program.count, pixels.count);
    std::fflush(stdout);
}

// The key figures need a real window system: they run in a process of their own on a
// virtual X server.
// Runs this program again on a virtual X server, in `mode`.
void underX(const char* what, const QString& mode, const QString& argument) {
    if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty()) {
        std::printf("%s: skipped, xvfb-run is missing (Debian package xvfb)\n", what);
        return;
    }
    QProcess run;
    run.setProcessChannelMode(QProcess::ForwardedChannels);
    run.start(QStringLiteral("xvfb-run"),
              {QStringLiteral("-a"), QStringLiteral("-s"),
               QStringLiteral("-screen 0 2560x1600x24 -nolisten tcp"),
               QCoreApplication::applicationFilePath(), mode, argument});
    run.waitForFinished(-1);
}

// Each workload in Kelvo's view and in urxvt, side by side on one X server, and the
// pseudo-terminal alone: each figure the least of a few runs.
void workloadTable(const QString& folder) {
    constexpr qsizetype size = 16 * 1024 * 1024;
    const int pixelSize = QFontInfo(benchFont()).pixelSize();
    std::printf("workloads of 16 MiB, cat in a shown window on Xvfb; time and processor time "
                "(s); urxvt in DejaVu Sans Mono %d px; floor: the pseudo-terminal with a reader "
                "that discards\n",
                pixelSize);
    std::printf("%-15s %-7s | %6s %6s | %6s %6s %7s | %7s %7s | %6s %7s\n", "workload", "grid",
                "kelvo", "cpu", "urxvt", "cpu", "grid", "time x", "cpu x", "floor", "%floor");
    for (const auto& [columns, rows] : {std::pair(80, 24), std::pair(200, 50)}) {
        const std::pair<const char*, QByteArray> workloads[] = {
            {"plain", TerminalTexts::plain(size)},
            {"coloured", TerminalTexts::coloured(size)},
            {"chinese prose", TerminalTexts::chineseProse(size)},
            {"frames", TerminalTexts::frames(size, columns, rows)},
            {"scroll region", TerminalTexts::scrollRegion(size, rows)},
            {"seq", TerminalTexts::seq(size)},
        };
        for (const auto& [name, text] : workloads) {
            const QString path = QDir(folder).filePath(QStringLiteral("workload.txt"));
            if (!writeFile(path, text))
                return;
            const CatRun kelvo = bestCat(path, text, columns, rows);
            ReferenceTerminals::UrxvtRun urxvt;
            double floor = 0;
            for (int run = 0; run < runs; ++run) {
                const ReferenceTerminals::UrxvtRun next =
                    ReferenceTerminals::urxvtCat(path, columns, rows, pixelSize);
                if (run == 0 || next.processor < urxvt.processor)
                    urxvt = next;
                const double pty = ReferenceTerminals::ptyFloorSeconds(path);
                floor = run == 0 ? pty : qMin(floor, pty);
            }
            const QByteArray grid = QByteArray::number(columns) + 'x' + QByteArray::number(rows);
            const QByteArray urxvtGrid =
                QByteArray::number(urxvt.columns) + 'x' + QByteArray::number(urxvt.rows);
            std::printf(
                "%-15s %-7s | %6.2f %6.2f | %6.2f %6.2f %7s | %7.2f %7.2f | %6.2f %6.0f%%\n", name,
                grid.constData(), kelvo.seconds, kelvo.processor, urxvt.seconds, urxvt.processor,
                urxvt.ran ? urxvtGrid.constData() : "none",
                urxvt.ran ? kelvo.seconds / urxvt.seconds : 0,
                urxvt.ran ? kelvo.processor / urxvt.processor : 0, floor,
                100 * floor / kelvo.seconds);
            std::fflush(stdout);
        }
    }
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
    if (argc == 3 && qstrcmp(argv[1], "--table") == 0) {
        qputenv("QT_QPA_PLATFORM", "xcb");
        QApplication app(argc, argv);
        workloadTable(QString::fromLocal8Bit(argv[2]));
        return 0;
    }
    QApplication app(argc, argv);
    // First, while the heap holds nothing freed that the tabs could reuse unseen.
    memoryPerTab();
    QTemporaryDir dir;
    constexpr qsizetype size = 32 * 1024 * 1024;
    // Made one at a time, so that the peak memory is the tabs' rather than the texts'.
    const std::pair<const char*, QByteArray (*)(qsizetype)> texts[] = {
        {"ascii", TerminalTexts::coloured},
        {"cjk", TerminalTexts::chineseSentence},
        {"cjk-8k", [](qsizetype size) { return TerminalTexts::chineseProse(size); }},
    };
    for (const auto& [name, make] : texts) {
        const QByteArray text = make(size);
        const QString path = dir.filePath(QString::fromLatin1(name) + QStringLiteral(".txt"));
        if (!writeFile(path, text))
            return 1;
        for (const auto& [columns, rows] : {std::pair(80, 24), std::pair(200, 50)})
            fullRepaint(text, name, columns, rows);
        runCat(path, text, name, 80, 24);
        runCat(path, text, name, 200, 50);
        if (qstrcmp(name, "ascii") == 0) {
            std::printf("keys during a flood: the real view in a window on Xvfb, keys pressed "
                        "through XTEST, pixels read back from the X server\n");
            std::fflush(stdout);
            underX("keys during a flood", QStringLiteral("--typed-keys"), path);
        }
    }
    alphabetSizes(dir);
    underX("workloads beside urxvt", QStringLiteral("--table"), dir.path());
    std::printf("peak memory (ru_maxrss): %.1f MB\n", peakMemoryKiB() / 1024.0);
    return 0;
}
