#include "HostEntry.h"

#include "PathExpansion.h"
#include "ShellWords.h"
#include "UuidText.h"

#include <QHashFunctions>
#include <QJsonValue>

namespace {

// The text field that a hosts-file key names, if any.
QString* textField(HostEntry& entry, QStringView key) {
    if (key == u"name")
        return &entry.name;
    if (key == u"group")
        return &entry.group;
    if (key == u"host")
        return &entry.host;
    if (key == u"user")
        return &entry.user;
    if (key == u"identityFile")
        return &entry.identityFile;
    if (key == u"jumpHost")
        return &entry.jumpHost;
    if (key == u"startupCommand")
        return &entry.startupCommand;
    if (key == u"extraArgs")
        return &entry.extraArgs;
    if (key == u"note")
        return &entry.note;
    return nullptr;
}

} // namespace

QString HostEntry::address() const {
    QString text = user.isEmpty() ? host : user + u'@' + host;
    if (port != 22)
        text += u':' + QString::number(port);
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
    args << ShellWords::split(extraArgs);
    if (!startupCommand.isEmpty())
        args << QStringLiteral("-t");
    const QString destination = user.isEmpty() ? host : user + u'@' + host;
    // Ends ssh's options, so a host or user such as "-oProxyCommand=..." stays a destination.
    if (destination.startsWith(u'-'))
        args << QStringLiteral("--");
    args << destination;
    // The remote shell runs the command, then becomes the login shell so the tab stays usable.
    if (!startupCommand.isEmpty())
        args << startupCommand + QStringLiteral("; exec \"$SHELL\" -l");
    return args;
}

QJsonObject HostEntry::toJson() const {
    return QJsonObject{
        {QLatin1StringView("id"), uuidText(id)},
        {QLatin1StringView("name"), name},
        {QLatin1StringView("group"), group},
        {QLatin1StringView("host"), host},
        {QLatin1StringView("port"), port},
        {QLatin1StringView("user"), user},
        {QLatin1StringView("identityFile"), identityFile},
        {QLatin1StringView("jumpHost"), jumpHost},
        {QLatin1StringView("startupCommand"), startupCommand},
        {QLatin1StringView("extraArgs"), extraArgs},
        {QLatin1StringView("note"), note},
    };
}

HostEntry HostEntry::fromJson(const QJsonObject& object) {
    HostEntry entry;
    // One pass over the members: hosts files of thousands of records load at start-up.
    for (auto member = object.constBegin(); member != object.constEnd(); ++member) {
        const QString key = member.key();
        const QJsonValueConstRef value = member.value();
        if (key == u"port") {
            if (value.isDouble())
                entry.port = value.toInteger(entry.port);
            continue;
        }
        if (!value.isString())
            continue;
        if (key == u"id") {
            if (const std::optional<QUuid> id = parseUuidText(value.toString()))
                entry.id = *id;
        } else if (QString* field = textField(entry, key)) {
            *field = value.toString();
        }
    }
    return entry;
}

size_t qHash(const HostEntry& entry, size_t seed) noexcept {
    return qHashMulti(seed, entry.id, entry.name, entry.group, entry.host, entry.port, entry.user,
                      entry.identityFile, entry.jumpHost, entry.startupCommand, entry.extraArgs,
                      entry.note);
}
