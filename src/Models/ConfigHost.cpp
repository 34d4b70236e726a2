#include "ConfigHost.h"

#include <QHashFunctions>

QString ConfigHost::address() const {
    const QString& shown = hostName.isEmpty() ? alias : hostName;
    const bool showPort = !port.isEmpty() && port != u"22";
    // Sized once: the host list makes one for every alias at each rebuild.
    QString text;
    text.reserve(user.size() + 1 + shown.size() + 1 + port.size());
    if (!user.isEmpty())
        text.append(user).append(u'@');
    text.append(shown);
    if (showPort)
        text.append(u':').append(port);
    return text;
}

size_t qHash(const ConfigHost& host, size_t seed) noexcept {
    return qHashMulti(seed, host.alias, host.hostName, host.user, host.port);
}
