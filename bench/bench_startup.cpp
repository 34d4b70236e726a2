// Start-up with a large catalogue: the time from the start of the program to the shown main
// window, with 10,000 saved hosts in 200 groups and 10,000 config aliases, against an empty
// store: wall and processor time. Each run is a fresh process (the store is loaded once per
// process).
#include "BenchCatalogue.h"
#include "KelvoTest.h"

#include "Models/HostsFile.h"
#include "main/AppDelegate.h"
#include "main/MainWindow.h"

#include <QElapsedTimer>
#include <QProcess>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>

namespace {

// Runs alternate between the two stores, so that a change in the machine's load falls on both.
constexpr int pairs = 9;

struct StartUp {
    double wallMs = 0;
    double processorMs = 0;
};

double processorMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// In a child process: builds the application as main() does and prints the milliseconds of
// wall and processor time until the main window is exposed.
int measureOnce(int argc, char** argv) {
    QElapsedTimer timer;
    timer.start();
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Kelvo"));
    QApplication::setApplicationName(QStringLiteral("Kelvo"));
    AppDelegate delegate;
    delegate.applicationDidFinishLaunching();
    if (!QTest::qWaitForWindowExposed(delegate.window()))
        return 1;
    std::printf("%.2f %.2f\n", double(timer.nsecsElapsed()) / 1e6, processorMs());
    return 0;
}

StartUp startOnce(const QString& program, const QString& home) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    environment.insert(QStringLiteral("KELVO_DATA"), home + QStringLiteral("/kelvo"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.start(program, {QStringLiteral("--child")});
    child.waitForFinished(60000);
    const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
    return {figures.value(0).toDouble(), figures.value(1).toDouble()};
}

double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && qstrcmp(argv[1], "--child") == 0)
        return measureOnce(argc, argv);

    kelvo::test::isolateEnvironment();
    QCoreApplication app(argc, argv);
    const QString root = kelvo::test::homePath();
    const QString empty = root + QStringLiteral("/empty");
    const QString large = root + QStringLiteral("/large");
    QDir().mkpath(empty);
    bench::writeFile(large + QStringLiteral("/kelvo/hosts.json"),
                     HostsFile::encode(bench::sampleHosts(10000, 200)));
    bench::writeSshConfig(large, 10000, 50);

    const QString program = QCoreApplication::applicationFilePath();
    QList<double> emptyWall, largeWall, wallCost, processorCost;
    for (int pair = 0; pair < pairs; ++pair) {
        const StartUp emptyRun = startOnce(program, empty);
        const StartUp largeRun = startOnce(program, large);
        emptyWall.append(emptyRun.wallMs);
        largeWall.append(largeRun.wallMs);
        wallCost.append(largeRun.wallMs - emptyRun.wallMs);
        processorCost.append(largeRun.processorMs - emptyRun.processorMs);
    }
    std::printf("start to shown window, empty store                     median %8.1f ms\n",
                median(emptyWall));
    std::printf("start to shown window, 10,000 hosts + 10,000 aliases   median %8.1f ms\n",
                median(largeWall));
    std::printf("cost of the large catalogue, paired runs   wall time   median %8.1f ms "
                "(target at most 150 ms)\n",
                median(wallCost));
    std::printf("                                      processor time   median %8.1f ms\n",
                median(processorCost));
    return 0;
}
