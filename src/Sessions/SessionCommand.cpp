/*
 * Builds what a session start needs from its kind: the program to launch, the command line shown
 * for it and the child's environment. The shell is looked up afresh on every call, so a changed
 * SHELL takes effect at the next start.
 */
#include "Sessions/SessionCommand.h"

#include "Models/ShellWords.h"

#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <pwd.h>
#include <unistd.h>

namespace SessionCommand {

Program program(const SessionKind& kind) {
    if (kind.type == SessionKind::Type::Ssh)
        return {QStringLiteral("/usr/bin/ssh"), kind.args, std::nullopt};
    // A login shell: for "/bin/zsh" argument zero becomes "-zsh".
    const QString shell = userShell();
    return {shell, {}, QStringLiteral("-") + QFileInfo(shell).fileName()};
}

QString commandLine(const SessionKind& kind) {
    if (kind.type == SessionKind::Type::Local)
        return userShell();
    return shellCommandLine(QStringList{QStringLiteral("ssh")} + kind.args);
}

QString userShell() {
    // A SHELL set to the empty text is returned as it is; only an unset one falls through.
    if (qEnvironmentVariableIsSet("SHELL"))
        return qEnvironmentVariable("SHELL");
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_shell && *entry->pw_shell)
        return QFile::decodeName(entry->pw_shell);
    return QStringLiteral("/bin/sh");
}

QStringList environment() {
    // The values below replace inherited ones, except LANG, which is added only when none is
    // inherited.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TERM"), QStringLiteral("xterm-256color"));
    environment.insert(QStringLiteral("COLORTERM"), QStringLiteral("truecolor"));
    if (!environment.contains(QStringLiteral("LANG")))
        environment.insert(QStringLiteral("LANG"), QStringLiteral("zh_CN.UTF-8"));
    environment.insert(QStringLiteral("TERM_PROGRAM"), QStringLiteral("Kelvo"));
    environment.insert(QStringLiteral("BASH_SILENCE_DEPRECATION_WARNING"), QStringLiteral("1"));
    return environment.toStringList();
}

} // namespace SessionCommand
