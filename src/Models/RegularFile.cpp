/*
 * Opens files for reading only after fstat shows they are regular files. readAll wraps such a
 * descriptor in a QFile and caps how much it reads. makePrivateFolder creates missing folders from
 * the top down, each with mode 0700.
 */
#include "RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int RegularFile::openForReading(const QByteArray& path) {
    // Without O_NONBLOCK, opening a pipe would wait for a writer before fstat could tell.
    const int descriptor = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0)
        return -1;
    struct stat status {};
    // fstat checks the descriptor already opened, so the file tested is the file that will be
    // read.
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}

std::optional<QByteArray> RegularFile::readAll(const QString& path, qint64 maxBytes) {
    const int descriptor = openForReading(QFile::encodeName(path));
    if (descriptor < 0)
        return std::nullopt;
    QFile file;
    // Once open succeeds, the QFile owns the descriptor and closes it, so it is closed here by
    // hand only on failure.
    if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return std::nullopt;
    }
    if (file.size() > maxBytes)
        return std::nullopt;
    // Bounded still when the file grows while it is read.
    QByteArray bytes = file.read(file.size() + 1);
    while (file.error() == QFileDevice::NoError && bytes.size() <= maxBytes && !file.atEnd())
        bytes += file.read(std::min<qint64>(maxBytes + 1 - bytes.size(), qint64(1) << 20));
    if (file.error() != QFileDevice::NoError || bytes.size() > maxBytes)
        return std::nullopt;
    return bytes;
}

bool RegularFile::makePrivateFolder(const QString& folder) {
    const QString absolute = QDir::cleanPath(QDir::current().absoluteFilePath(folder));
    if (QFileInfo(absolute).isDir())
        return true;
    const QString parent = QFileInfo(absolute).path();
    // The recursion stops at the root, whose parent path is itself.
    if (parent != absolute && !makePrivateFolder(parent))
        return false;
    // EEXIST allows for a folder made by someone else meanwhile; the final isDir rejects a
    // non-folder of that name.
    if (::mkdir(QFile::encodeName(absolute).constData(), 0700) != 0 && errno != EEXIST)
        return false;
    return QFileInfo(absolute).isDir();
}
