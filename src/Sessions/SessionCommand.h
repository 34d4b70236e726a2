// What a session runs: the kind of child, the program a start launches, the command line shown
// for it and the environment it gets. QtCore only.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

struct SessionKind {
    enum class Type { Ssh, Local };
    Type type = Type::Local;
    QStringList args; // ssh arguments without the program name

    static SessionKind ssh(QStringList args) { return {Type::Ssh, std::move(args)}; }
    static SessionKind local() { return {Type::Local, {}}; }
    bool operator==(const SessionKind&) const = default;
};

namespace SessionCommand {

struct Program {
    QString executable;
    QStringList arguments;
    std::optional<QString> argumentZero; // none: the executable path
};

// "/usr/bin/ssh" with the arguments unchanged, or the login shell without arguments and with
// argument zero "-" and the shell's file name, which makes it a login shell.
Program program(const SessionKind& kind);

// "ssh" and the quoted arguments, or the shell path for a local session.
QString commandLine(const SessionKind& kind);

// SHELL when present (even empty), else the password database's shell, else "/bin/sh".
// Read afresh at every call.
QString userShell();

// Kelvo's environment with TERM, COLORTERM, LANG (only when absent), TERM_PROGRAM and
// BASH_SILENCE_DEPRECATION_WARNING set, as NAME=value texts.
QStringList environment();

} // namespace SessionCommand
