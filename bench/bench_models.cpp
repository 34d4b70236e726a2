// Figures for large catalogues: loading and saving 10,000 hosts, reading 10,000 aliases
// spread over 50 included configuration files, and a configuration whose includes fan out.
#include "BenchCatalogue.h"
#include "KelvoTest.h"

#include "Models/HostStore.h"
#include "Models/SSHConfigParser.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <limits>

namespace {

constexpr int hostCount = 10000;
constexpr int configFiles = 50;

// The first run pays for fresh memory (page faults are costly on virtual machines); the best
// of the later runs shows the code itself.
template <typename Work> void measure(const char* what, Work work) {
    constexpr int runs = 6;
    QElapsedTimer timer;
    qint64 first = 0;
    qint64 best = std::numeric_limits<qint64>::max();
    qsizetype items = 0;
    for (int run = 0; run < runs; ++run) {
        timer.start();
        items = work();
        const qint64 elapsed = timer.nsecsElapsed();
        if (run == 0)
            first = elapsed;
        else
            best = std::min(best, elapsed);
    }
    std::printf("%-42s first %7.1f ms   best %7.1f ms   (%lld items)\n", what, first / 1e6,
                best / 1e6, static_cast<long long>(items));
}

} // namespace

int main(int argc, char** argv) {
    kelvo::test::isolateEnvironment();
    QCoreApplication app(argc, argv);

    HostStore writer;
    writer.setHosts(bench::sampleHosts(hostCount, 40));
    measure("save 10,000 hosts", [&] {
        writer.save();
        return writer.hosts().size();
    });
    measure("load 10,000 hosts (a new store)", [] { return HostStore().hosts().size(); });

    bench::writeSshConfig(kelvo::test::homePath(), hostCount, configFiles);
    measure("read 10,000 aliases from 50 included files",
            [] { return SSHConfigParser::readUserConfig().size(); });

    // Twenty files that each include their whole folder: without a bound on the files read,
    // the four levels of includes would read 20^4 of them.
    const QString ssh = kelvo::test::homePath() + QStringLiteral("/.ssh");
    bench::writeFile(ssh + QStringLiteral("/config"), "Include fanout.d/*\n");
    for (int f = 0; f < 20; ++f)
        bench::writeFile(ssh + QStringLiteral("/fanout.d/%1").arg(f),
                         "Host fanout-" + QByteArray::number(f) + "\nInclude fanout.d/*\n");
    measure("read 20 files that each include all 20",
            [] { return SSHConfigParser::readUserConfig().size(); });
    return 0;
}
