// The hosts file: where it lives and how its bytes map to records.
#pragma once

#include "HostEntry.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace HostsFile {

// A hosts file larger than this is not read: it is far beyond any list of hosts a person
// keeps, and would take the memory of several copies while it loads.
constexpr qint64 maxFileSize = qint64(256) << 20;

// "$KELVO_DATA/hosts.json" when KELVO_DATA is present (even empty; a relative folder is taken
// from the working directory), else "<generic data folder>/Kelvo/hosts.json"; empty when the
// platform names no data folder. Always absolute otherwise.
QString location();

// The records of a hosts file; none when the whole file is rejected: not JSON (RFC 8259; a
// byte order mark may open the file), not an array, or an element that is not an object.
// Members are taken one by one: a known key with a value of another type, a port that is not
// a whole number within 64 bits, or an id that is not a UUID gives the field its default;
// other keys are ignored; of two equal keys the later counts.
std::optional<QList<HostEntry>> decode(const QByteArray& bytes);

// Pretty-printed UTF-8 JSON, members sorted by key.
QByteArray encode(const QList<HostEntry>& hosts);

// Moves an existing file at `path` aside as "<path>.broken-<timestamp>" (a number is added
// when that name is taken). True when the file is out of the way or there was none; else
// false, with the system's reason in `error` when one is given.
bool moveAside(const QString& path, QString* error = nullptr);

} // namespace HostsFile
