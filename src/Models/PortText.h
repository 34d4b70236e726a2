// The one rule for reading a port typed as text.
#pragma once

#include <QString>
#include <optional>

// An optional "+" or "-" followed by one or more ASCII digits whose value fits a signed
// 64-bit integer, and nothing else; no range check.
std::optional<qint64> parsePortText(const QString& text);
