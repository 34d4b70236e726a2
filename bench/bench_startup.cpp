// Start-up with a large catalogue: the time from the start of the program to the shown main
// window, with 10,000 saved hosts in 200 groups and 10,000 config aliases, against an empty
// store. Each run is a fresh process (the store is loaded once per process).
#include "BenchCatalogue.h"
#include "KelvoTest.h"

#include "Models/HostsFile.h"
#include "main/AppDelegate.h"
#include "main/MainWindow.h"

#include <QElapsedTimer>
#include <QProcess>
#include <algorithm>
#include <cstdio>

namespace {

constexpr int runs = 5;

// In a child process: builds the application as main() does and prints the milliseconds
// until the main window is exposed.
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
    std::printf("%.2f\n", double(timer.nsecsElapsed()) / 1e6);
    return 0;
}

double medianStartUp(const QString& program, const QString& home) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    environment.insert(QStringLiteral("KELVO_DATA"), home + QStringLiteral("/kelvo"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QList<double> samples;
    for (int run = 0; run < runs; ++run) {
        QProcess child;
        child.setProcessEnvironment(environment);
        child.start(program, {QStringLiteral("--child")});
        child.waitForFinished(60000);
        samples.append(child.readAllStandardOutput().trimmed().toDouble());
    }
    std::sort(samples.begin(), samples.end());
    return samples.at(runs / 2);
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
    const double emptyMs = medianStartUp(program, empty);
    const double largeMs = medianStartUp(program, large);
    std::printf("start to shown window, empty store                     median %8.1f ms\n",
                emptyMs);
    std::printf("start to shown window, 10,000 hosts + 10,000 aliases   median %8.1f ms\n",
                largeMs);
    std::printf("cost of the large catalogue                                   %8.1f ms "
                "(target at most 150 ms)\n",
                largeMs - emptyMs);
    return 0;
}
