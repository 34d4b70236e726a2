// The one text form of a host's id, in the hosts file and in the host list's row
// identifiers: 36 characters, upper-case hexadecimal in groups of 8-4-4-4-12, no braces.
#pragma once

#include <QString>
#include <QStringView>
#include <QUuid>
#include <optional>

QString uuidText(const QUuid& id);

// Reads that form in either case; nothing for any other text (QUuid alone would also take
// braces around it).
std::optional<QUuid> parseUuidText(QStringView text);
