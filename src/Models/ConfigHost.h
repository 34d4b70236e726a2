// One alias of a "host" line of the ssh client configuration; identified by `alias`.
#pragma once

#include <QString>

struct ConfigHost {
    QString alias;
    QString hostName; // first non-empty "hostname" of the alias's block, else empty
    QString user;     // first non-empty "user", else empty
    QString port;     // first non-empty "port", as written, else empty

    // "user@" when set, hostName (else alias), ":port" unless port is empty or "22".
    QString address() const;

    bool operator==(const ConfigHost&) const = default;
};
// Moves as plain bytes, like its strings.
Q_DECLARE_TYPEINFO(ConfigHost, Q_RELOCATABLE_TYPE);

size_t qHash(const ConfigHost& host, size_t seed = 0) noexcept;
