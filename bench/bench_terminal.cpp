// Terminal throughput: `cat` of a 32 MiB file inside a shown TerminalView, against the
// emulator alone on the same bytes, and the memory of a tab with a full scrollback. The
// view's cost per byte is the processor time of Kelvo's side (main and reader threads) beyond
// the emulator's own; the share spent painting is timed around each paint event. Processor
// time, unlike the wall clock, does not count what other programs on the machine take.
#include "KelvoTest.h"

#include "platform/terminal/TerminalEmulator.h"
#include "platform/widgets/TerminalView.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcessEnvironment>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtMath>

#include <cstdio>
#include <ctime>
#include <memory>
#include <sys/resource.h>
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

double processSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

class TimedView : public TerminalView {
public:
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

double emulatorSeconds(const QByteArray& text, int rows, int columns) {
    // The pty turns each "\n" into "\r\n"; the emulator alone gets the same.
    QByteArray converted = text;
    converted.replace("\n", "\r\n");
    TerminalEmulator emulator(rows, columns);
    const double start = threadSeconds();
    constexpr qsizetype chunk = 64 * 1024;
    for (qsizetype at = 0; at < converted.size(); at += chunk)
        emulator.feed(QByteArrayView(converted).sliced(at, qMin(chunk, converted.size() - at)));
    return threadSeconds() - start;
}

void runCat(const QString& path, const QByteArray& text, const char* name, int columns, int rows) {
    TimedView view;
    sizeFor(view, columns, rows);
    view.show();
    QCoreApplication::processEvents();
    view.frames = 0;
    view.paintSeconds = 0;
    QSignalSpy ended(&view, &TerminalView::processTerminated);

    QElapsedTimer timer;
    timer.start();
    const double processStart = processSeconds();
    view.startProcess(QStringLiteral("/bin/cat"), {path},
                      QProcessEnvironment::systemEnvironment().toStringList(), std::nullopt,
                      QDir::tempPath());
    ended.wait(600000);
    const double seconds = timer.nsecsElapsed() / 1e9;
    const double processor = processSeconds() - processStart;
    const double alone = emulatorSeconds(text, view.rows(), view.columns());
    const double megabytes = text.size() / 1e6;
    std::printf("%-6s %3dx%-3d  view %6.2f s  %6.1f MB/s  frames %5d (%4.1f/s)  | emulator "
                "alone %6.2f s  %6.1f MB/s  | view/emulator %.2fx\n",
                name, view.columns(), view.rows(), seconds, megabytes / seconds, view.frames,
                view.frames / seconds, alone, megabytes / alone, seconds / alone);
    std::printf("%-6s %3dx%-3d  processor: view cost %5.1f ns/byte beyond the emulator's "
                "%5.1f, of it painting %5.1f ns/byte (%.2f ms a frame)\n",
                name, view.columns(), view.rows(), (processor - alone) * 1e9 / text.size(),
                alone * 1e9 / text.size(), view.paintSeconds * 1e9 / text.size(),
                view.frames ? view.paintSeconds * 1e3 / view.frames : 0);
    std::fflush(stdout);
}

// A screenful of the text painted again and again: the painting alone, without the
// machine's other load in the way of a flood.
void fullRepaint(const QByteArray& text, const char* name, int columns, int rows) {
    TimedView view;
    sizeFor(view, columns, rows);
    QByteArray screen = text.left(64 * 1024);
    screen.replace("\n", "\r\n");
    view.feed(QByteArrayView(screen));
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
    const long before = currentMemoryKiB();
    std::vector<std::unique_ptr<TerminalView>> views;
    for (int i = 0; i < tabs; ++i) {
        auto view = std::make_unique<TerminalView>();
        sizeFor(*view, 200, 50);
        view->feed(QByteArrayView(text));
        views.push_back(std::move(view));
    }
    const long after = currentMemoryKiB();
    std::printf("memory per tab with a full scrollback at %dx%d: %.2f MB\n", views[0]->columns(),
                views[0]->rows(), (after - before) / 1024.0 / tabs);
}

} // namespace

int main(int argc, char** argv) {
    kelvo::test::isolateEnvironment();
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
    }
    std::printf("peak memory (ru_maxrss): %.1f MB\n", peakMemoryKiB() / 1024.0);
    return 0;
}
