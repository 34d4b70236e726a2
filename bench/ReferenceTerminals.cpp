#include "ReferenceTerminals.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cerrno>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ReferenceTerminals {

double ptyFloorSeconds(const QString& path) {
    const QByteArray file = QFile::encodeName(path);
    QElapsedTimer timer;
    timer.start();
    int master = -1;
    const pid_t child = forkpty(&master, nullptr, nullptr, nullptr);
    if (child < 0)
        return 0;
    if (child == 0) {
        execl("/bin/cat", "cat", file.constData(), static_cast<char*>(nullptr));
        _exit(127);
    }
    static char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n > 0 || (n < 0 && errno == EINTR))
            continue;
        break; // EIO once the child has gone and everything is read
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    ::close(master);
    waitpid(child, nullptr, 0);
    return seconds;
}

UrxvtRun urxvtCat(const QString& path, int columns, int rows, int pixelSize) {
    UrxvtRun run;
    const QString urxvt = QStandardPaths::findExecutable(QStringLiteral("urxvt"));
    QTemporaryDir dir;
    if (urxvt.isEmpty() || !dir.isValid())
        return run;
    const QString size = dir.filePath(QStringLiteral("size"));
    const QString times = dir.filePath(QStringLiteral("times"));
    // The shell's parent is urxvt: its processor time is read from its scheduler statistics
    // (nanoseconds) around the timed part, which leaves out its start.
    const QString script = QStringLiteral(
        "head -c 65536 \"$1\"; stty size > \"$2\"; read a x < /proc/$PPID/schedstat; "
        "s=$(date +%s%N); cat \"$1\"; e=$(date +%s%N); "
        "read b x < /proc/$PPID/schedstat; echo $s $e $a $b > \"$3\"");
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(urxvt, {QStringLiteral("-geometry"),
                          QStringLiteral("%1x%2").arg(columns).arg(rows), QStringLiteral("-fn"),
                          QStringLiteral("xft:DejaVu Sans Mono:pixelsize=%1").arg(pixelSize),
                          QStringLiteral("-sl"), QStringLiteral("500"), QStringLiteral("-e"),
                          QStringLiteral("sh"), QStringLiteral("-c"), script, QStringLiteral("sh"),
                          path, size, times});
    if (!process.waitForFinished(600000))
        return run;
    QFile sizeFile(size);
    QFile timesFile(times);
    if (!sizeFile.open(QIODevice::ReadOnly) || !timesFile.open(QIODevice::ReadOnly))
        return run;
    const QList<QByteArray> grid = sizeFile.readAll().simplified().split(' ');
    const QList<QByteArray> stamps = timesFile.readAll().simplified().split(' ');
    if (grid.size() != 2 || stamps.size() != 4)
        return run;
    run.ran = true;
    run.rows = grid.at(0).toInt();
    run.columns = grid.at(1).toInt();
    run.seconds = (stamps.at(1).toLongLong() - stamps.at(0).toLongLong()) / 1e9;
    run.processor = (stamps.at(3).toLongLong() - stamps.at(2).toLongLong()) / 1e9;
    return run;
}

} // namespace ReferenceTerminals
