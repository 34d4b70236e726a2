/*
 * Builds a saved host's shown address, its ssh argument list and its hash. sshArgs appends the
 * options in a fixed order. It then hands the destination and any remote command to
 * destinationArgs, which adds "--" where the header's rule requires it.
 */
#include "HostEntry.h"

#include "PathExpansion.h"
#include "ShellWords.h"

#include <QHashFunctions>

QString HostEntry::address() const {
    // Sized once: the host list makes one for every saved host at each rebuild.
    QString text;
    // The 21 covers the ':' and the longest qint64 text, which is 20 characters with its sign.
    text.reserve(user.size() + 1 + host.size() + 21);
    if (!user.isEmpty())
        text.append(user).append(u'@');
    text.append(host);
    if (port != 22)
        text.append(u':').append(QString::number(port));
    return text;
}

QStringList HostEntry::sshArgs() const {
    QStringList args = keepAliveArgs();
    if (port != 22)
        args << QStringLiteral("-p") << QString::number(port);
    if (!identityFile.isEmpty())
        args << QStringLiteral("-i") << expandTilde(identityFile);
    if (!jumpHost.isEmpty())
        args << QStringLiteral("-J") << jumpHost;
    // Extra arguments are split as shell words, so they land after the built-in options and before
    // the destination.
    args << ShellWords::split(extraArgs);
    // -t forces a terminal, so the startup command and the login shell after it run interactively.
    if (!startupCommand.isEmpty())
        args << QStringLiteral("-t");
    // The remote shell runs the command, then becomes the login shell so the tab stays usable.
    const QString remoteCommand = startupCommand.isEmpty()
                                      ? QString()
                                      : startupCommand + QStringLiteral("; exec \"$SHELL\" -l");
    // Example: user "root", host "web1" and startup "cd /data" end the list with "--", "root@web1"
    // and "cd /data; exec \"$SHELL\" -l".
    args << destinationArgs(user.isEmpty() ? host : user + u'@' + host, remoteCommand);
    return args;
}

QStringList destinationArgs(const QString& destination, const QString& remoteCommand) {
    QStringList args;
    if (destination.startsWith(u'-') || !remoteCommand.isEmpty())
        args << QStringLiteral("--");
    args << destination;
    if (!remoteCommand.isEmpty())
        args << remoteCommand;
    return args;
}

size_t qHash(const HostEntry& entry, size_t seed) noexcept {
    // The id takes part too, so records that differ only in id hash apart, in line with the
    // defaulted ==.
    return qHashMulti(seed, entry.id, entry.name, entry.group, entry.host, entry.port, entry.user,
                      entry.identityFile, entry.jumpHost, entry.startupCommand, entry.extraArgs,
                      entry.note);
}
