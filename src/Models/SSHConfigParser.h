// A small, forgiving reader of the ssh client configuration that finds host aliases.
#pragma once

#include "ConfigHost.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <utility>

namespace SSHConfigParser {

// The bounds of one reading, unless a caller sets others.
constexpr int maxReadingSeconds = 10;
constexpr qsizetype maxAliases = 100000;
constexpr qsizetype maxLineBytes = qsizetype(1) << 20;

// What one reading shares between the main file and every file it includes. The bounds keep
// what a reading can cost in time and memory, whatever the files hold; when one of them
// stops it, `cut` tells that aliases may be missing.
struct Reading {
    QSet<QString> seen;    // the aliases taken so far
    QList<ConfigHost> out; // in the order their aliases were first met

    qsizetype aliasLimit = maxAliases;
    qsizetype lineLimit = maxLineBytes; // a longer line is passed over
    QDeadlineTimer deadline = QDeadlineTimer(maxReadingSeconds * 1000);
    bool cut = false;

    // Every file read so far, by device and inode: a file is read again only where it is
    // included less deeply than before and that earlier reading met the depth limit.
    struct FileRead {
        int depth = 0;
        bool complete = true; // the depth limit stopped no include beneath it
    };
    QHash<std::pair<quint64, quint64>, FileRead> files;
    int filesRead = 0; // readings of files, re-readings included
};

// Reads the aliases of "~/.ssh/config" and the files it includes (four levels deep). `cut`,
// when given, tells whether a bound of the reading left aliases out.
QList<ConfigHost> readUserConfig(bool* cut = nullptr);

// Reads one file at the given include depth (0 for the main file), line by line. `path` is
// the file name's bytes as the system knows them, and an include keeps the bytes of its
// words, so names that are not UTF-8 still open. Bytes that are not UTF-8 inside the file
// read as U+FFFD; a file that cannot be read, or is no regular file, is skipped.
void parse(const QByteArray& path, int depth, Reading& reading);

} // namespace SSHConfigParser
