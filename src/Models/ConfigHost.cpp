#include "ConfigHost.h"

#include <QHashFunctions>

QString ConfigHost::address() const {
    QString text = user.isEmpty() ? QString() : user + u'@';
    text += hostName.isEmpty() ? alias : hostName;
    if (!port.isEmpty() && port != u"22")
        text += u':' + port;
    return text;
}

size_t qHash(const ConfigHost& host, size_t seed) noexcept {
    return qHashMulti(seed, host.alias, host.hostName, host.user, host.port);
}
