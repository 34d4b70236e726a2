// Opening files that are only ever read, and folders that only their owner may enter.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace RegularFile {

// A read-only, close-on-exec descriptor of the file at `path` (its name's bytes, so a name
// that is not UTF-8 still opens) when it is a regular file, else -1. A pipe without a writer
// or a device such as /dev/zero would otherwise stall the reader for good.
int openForReading(const QByteArray& path);

// The whole file when it is a regular file of at most `maxBytes` bytes and reads without an
// error; nothing otherwise.
std::optional<QByteArray> readAll(const QString& path, qint64 maxBytes);

// Creates `folder` with any missing parents, each new one open to its owner alone (0700);
// existing folders keep the mode their user gave them. True when the folder exists
// afterwards.
bool makePrivateFolder(const QString& folder);

} // namespace RegularFile
