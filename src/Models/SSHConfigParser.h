// A small, forgiving reader of the ssh client configuration that finds host aliases.
#pragma once

#include "ConfigHost.h"

#include <QList>
#include <QSet>
#include <QString>

namespace SSHConfigParser {

// Reads the aliases of "~/.ssh/config" and the files it includes (four levels deep).
QList<ConfigHost> readUserConfig();

// Reads one file at the given include depth (0 for the main file); appends newly seen
// aliases to `out` and records them in `seen`. Unreadable or non-UTF-8 files are skipped.
void parse(const QString& path, int depth, QSet<QString>& seen, QList<ConfigHost>& out);

} // namespace SSHConfigParser
