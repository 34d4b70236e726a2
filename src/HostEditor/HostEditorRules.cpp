/*
 * Turns the host editor's field texts into values. canSave and finishedHost share one trimming
 * rule. commandPreview strips the keep-alive pair that leads sshArgs. homeRelativePath shortens
 * chosen key paths under the home folder.
 */
#include "HostEditor/HostEditorRules.h"

#include "Models/BlankTrimming.h"
#include "Models/PortText.h"
#include "Models/ShellWords.h"

namespace HostEditorRules {

bool canSave(const HostEntry& host) {
    return !trimBlanks(host.host).isEmpty();
}

HostEntry finishedHost(const HostEntry& host, const QString& portText) {
    HostEntry result = host;
    result.host = trimBlanks(host.host);
    result.user = trimBlanks(host.user);
    result.group = trimBlanks(host.group);
    // When parsePortText yields no value, value_or makes the port 22.
    result.port = parsePortText(trimBlanks(portText)).value_or(22);
    return result;
}

QString commandPreview(const HostEntry& host) {
    QStringList args = host.sshArgs();
    // The pair is removed only when the list really begins with it; on a shorter list mid() just
    // compares unequal.
    if (args.mid(0, keepAliveArgs().size()) == keepAliveArgs())
        args.remove(0, keepAliveArgs().size());
    args.prepend(QStringLiteral("ssh"));
    return shellCommandLine(args);
}

QString homeRelativePath(const QString& path, const QString& home) {
    // Example: home "/home/ann" and path "/home/ann/.ssh/id" give "~/.ssh/id", since sliced keeps
    // the slash after the home part.
    const QString prefix = home + u'/';
    // "/home/ann2/key" lies beside "/home/ann", not inside it.
    if (path.size() > prefix.size() && path.startsWith(prefix))
        return u'~' + path.sliced(home.size());
    return path;
}

} // namespace HostEditorRules
