// Word splitting of command lines, character by character (extended grapheme clusters;
// properties taken from a character's first scalar), and their display quoting.
#pragma once

#include <QString>
#include <QStringList>

namespace ShellWords {

// Splits at Unicode White_Space; single and double quotes group and are dropped;
// no escape character. An unterminated quote runs to the end of the text.
QStringList split(const QString& text);

} // namespace ShellWords

// Bare when non-empty and every Unicode scalar of it is a letter, a number, a mark or one of
// "@%_-+=:,./", or a "~" that is not first and not right after "=" or ":" (where a shell
// would expand it); a letter that joins with what follows it is not bare. Otherwise
// single-quoted, with each ' written as '\''. Pasted into a POSIX shell, the result is
// the argument again.
QString shellQuote(const QString& argument);

// The display form of an argument list: each item shellQuote'd, joined with one blank.
QString shellCommandLine(const QStringList& arguments);
