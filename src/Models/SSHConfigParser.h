// A small, forgiving reader of the ssh client configuration that finds host aliases.
#pragma once

#include "ConfigHost.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

namespace SSHConfigParser {

// At most this many files are opened in one reading, the main file included: files that
// include each other's folders would otherwise multiply at every level.
constexpr int maxFilesRead = 256;

// What one reading shares between the main file and every file it includes.
struct Reading {
    QSet<QString> seen;    // the aliases taken so far
    QList<ConfigHost> out; // in the order their aliases were first met
    int filesRead = 0;     // files opened so far, counted against maxFilesRead
};

// Reads the aliases of "~/.ssh/config" and the files it includes (four levels deep).
QList<ConfigHost> readUserConfig();

// Reads one file at the given include depth (0 for the main file). `path` is the file
// name's bytes as the system knows them, so a name that is not UTF-8 still opens. Bytes
// that are not UTF-8 inside the file read as U+FFFD; a file that cannot be read is skipped.
void parse(const QByteArray& path, int depth, Reading& reading);

} // namespace SSHConfigParser
