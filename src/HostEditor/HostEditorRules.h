// What the host editor makes of its field texts: whether a record may be saved, the
// record it hands over, the command preview and the text stored for a chosen key file.
#pragma once

#include "Models/HostEntry.h"

#include <QString>

namespace HostEditorRules {

// True when the host, trimmed of tabs and space separators, is not empty.
bool canSave(const HostEntry& host);

// The record with host, user and group trimmed (tabs and space separators, never line
// breaks) and the port read from its text: trimmed, an optional sign and ASCII digits
// within 64 bits, else 22. Every other field stays as typed.
HostEntry finishedHost(const HostEntry& host, const QString& portText);

// "ssh" and the record's argument list without the keep-alive pair, shell-quoted.
QString commandPreview(const HostEntry& host);

// A path inside the home folder as "~/…"; any other path, the home folder itself
// included, unchanged.
QString homeRelativePath(const QString& path, const QString& home);

} // namespace HostEditorRules
