// Word splitting and display quoting of command lines, character by character
// (extended grapheme clusters; properties taken from a character's first scalar).
#pragma once

#include <QString>
#include <QStringList>

namespace ShellWords {

// Splits at Unicode White_Space; single and double quotes group and are dropped;
// no escape character. An unterminated quote runs to the end of the text.
QStringList split(const QString& text);

} // namespace ShellWords

// Bare when non-empty and made only of letters, numbers and "@%_-+=:,./~";
// otherwise single-quoted, with each ' written as '\''.
QString shellQuote(const QString& argument);

// The display form of an argument list: each item shellQuote'd, joined with one blank.
QString shellCommandLine(const QStringList& arguments);
