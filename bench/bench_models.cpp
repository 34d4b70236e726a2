// Figures for large catalogues: loading and saving 10,000 hosts, reading 10,000 aliases
// spread over 50 included configuration files, a configuration whose includes fan out, and
// huge included files: how long they take and how much memory the reading adds at its peak.
#include "BenchCatalogue.h"
#include "KelvoTest.h"

#include "Models/HostStore.h"
#include "Models/SSHConfigParser.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <limits>
#include <sys/wait.h>
#include <unistd.h>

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

// The process's peak resident memory so far, in MiB.
double peakMiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').constFirst().toDouble() / 1024;
    }
    return 0;
}

// One run of a reading too large to repeat, with what it added to the peak memory.
void measureHugeInclude(const char* what, const QByteArray& line, qint64 bytes) {
    const QString ssh = kelvo::test::homePath() + QStringLiteral("/.ssh");
    QFile big(ssh + QStringLiteral("/huge"));
    if (!big.open(QIODevice::WriteOnly))
        return;
    const QByteArray chunk = line.repeated((qsizetype(1) << 20) / line.size());
    while (big.size() < bytes)
        big.write(chunk);
    big.close();
    bench::writeFile(ssh + QStringLiteral("/config"), "Host before\nInclude huge\nHost after\n");
    std::fflush(stdout);
    // In a child of its own, so that no earlier peak hides this one.
    const pid_t child = ::fork();
    if (child == 0) {
        const double peakBefore = peakMiB();
        QElapsedTimer timer;
        timer.start();
        const qsizetype aliases = SSHConfigParser::readUserConfig().size();
        std::printf("%-42s %7.1f ms   peak +%.0f MiB   (%lld items)\n", what,
                    timer.nsecsElapsed() / 1e6, peakMiB() - peakBefore,
                    static_cast<long long>(aliases));
        std::fflush(stdout);
        ::_exit(0);
    }
    ::waitpid(child, nullptr, 0);
    QFile::remove(big.fileName());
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

    measureHugeInclude("include 256 MiB of comment lines", "# nothing to see here, move on\n",
                       qint64(256) << 20);
    measureHugeInclude("include 256 MiB of host lines", "Host same-alias\n  HostName h\n",
                       qint64(256) << 20);
    return 0;
}
