#include "HostEntry.h"

#include "PathExpansion.h"
#include "ShellWords.h"

#include <QHashFunctions>
#include <QJsonValue>

namespace {

// The canonical 36-character form only (either case); QUuid alone would also take braces.
bool isUuidText(const QString& text) {
    if (text.size() != 36)
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        const bool hex = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') ||
                         (c >= u'A' && c <= u'F');
        if (hyphen ? c != u'-' : !hex)
            return false;
    }
    return true;
}

QString textMember(const QJsonObject& object, QLatin1StringView key) {
    const QJsonValue value = object.value(key);
    return value.isString() ? value.toString() : QString();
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
    args << (user.isEmpty() ? host : user + u'@' + host);
    // The remote shell runs the command, then becomes the login shell so the tab stays usable.
    if (!startupCommand.isEmpty())
        args << startupCommand + QStringLiteral("; exec \"$SHELL\" -l");
    return args;
}

QJsonObject HostEntry::toJson() const {
    return QJsonObject{
        {QLatin1StringView("id"), id.toString(QUuid::WithoutBraces).toUpper()},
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
    const QString idText = textMember(object, QLatin1StringView("id"));
    if (isUuidText(idText))
        entry.id = QUuid::fromString(idText);
    const QJsonValue port = object.value(QLatin1StringView("port"));
    if (port.isDouble())
        entry.port = port.toInteger(entry.port);
    entry.name = textMember(object, QLatin1StringView("name"));
    entry.group = textMember(object, QLatin1StringView("group"));
    entry.host = textMember(object, QLatin1StringView("host"));
    entry.user = textMember(object, QLatin1StringView("user"));
    entry.identityFile = textMember(object, QLatin1StringView("identityFile"));
    entry.jumpHost = textMember(object, QLatin1StringView("jumpHost"));
    entry.startupCommand = textMember(object, QLatin1StringView("startupCommand"));
    entry.extraArgs = textMember(object, QLatin1StringView("extraArgs"));
    entry.note = textMember(object, QLatin1StringView("note"));
    return entry;
}

size_t qHash(const HostEntry& entry, size_t seed) noexcept {
    return qHashMulti(seed, entry.id, entry.name, entry.group, entry.host, entry.port, entry.user,
                      entry.identityFile, entry.jumpHost, entry.startupCommand, entry.extraArgs,
                      entry.note);
}
