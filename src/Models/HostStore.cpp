#include "HostStore.h"

#include "HostsFile.h"
#include "SSHConfigParser.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>

namespace {

// A short write is tried again for the rest, so that a failure comes with its reason.
bool writeAll(QSaveFile& file, QByteArrayView bytes) {
    while (!bytes.isEmpty()) {
        const qint64 written = file.write(bytes.data(), bytes.size());
        if (written <= 0)
            return false;
        bytes = bytes.sliced(written);
    }
    return true;
}

} // namespace

HostStore& HostStore::shared() {
    static HostStore store;
    return store;
}

HostStore::HostStore(QObject* parent)
    : QObject(parent)
    , fileURL_(HostsFile::location()) {
    if (!fileURL_.isEmpty() && QFileInfo::exists(fileURL_)) {
        QFile file(fileURL_);
        std::optional<QList<HostEntry>> loaded;
        if (file.open(QIODevice::ReadOnly))
            loaded = HostsFile::decode(file.readAll());
        if (loaded)
            setHosts(std::move(*loaded));
        else
            loadFailed_ = keepUnreadableFile_ = true;
    }
    reloadConfig();
}

void HostStore::setHosts(QList<HostEntry> hosts) {
    hosts_ = std::move(hosts);
    Q_EMIT changed();
}

void HostStore::setConfigHosts(QList<ConfigHost> configHosts) {
    configHosts_ = std::move(configHosts);
    Q_EMIT changed();
}

QStringList HostStore::groups() const {
    QStringList names;
    for (const HostEntry& entry : hosts_) {
        if (!names.contains(entry.group))
            names.append(entry.group);
    }
    return names;
}

void HostStore::upsert(const HostEntry& entry) {
    const auto same = std::find_if(hosts_.begin(), hosts_.end(),
                                   [&](const HostEntry& e) { return e.id == entry.id; });
    if (same != hosts_.end())
        *same = entry;
    else
        hosts_.append(entry);
    Q_EMIT changed();
    save();
}

void HostStore::remove(const QUuid& id) {
    hosts_.removeIf([&](const HostEntry& e) { return e.id == id; });
    Q_EMIT changed();
    save();
}

std::optional<HostEntry> HostStore::host(const QUuid& id) const {
    for (const HostEntry& entry : hosts_) {
        if (entry.id == id)
            return entry;
    }
    return std::nullopt;
}

void HostStore::save() {
    if (readOnly_ || fileURL_.isEmpty())
        return;
    QString error;
    const bool written = writeFile(error);
    if (!written && !saveFailing_)
        Q_EMIT saveFailed(error);
    saveFailing_ = !written;
}

bool HostStore::writeFile(QString& error) {
    QDir().mkpath(QFileInfo(fileURL_).absolutePath());
    const QByteArray bytes = HostsFile::encode(hosts_);
    // A file that existed but did not load may hold hosts the user still wants: never
    // overwrite it; when it cannot be moved aside, keep the change in memory only.
    if (keepUnreadableFile_) {
        if (!HostsFile::moveAside(fileURL_, &error))
            return false;
        keepUnreadableFile_ = false;
    }
    // Unbuffered, so that a short write (a full disk) shows here: a buffered QSaveFile
    // flushes at commit() and commits a truncated file as a success.
    QSaveFile file(fileURL_);
    if (file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && writeAll(file, bytes) &&
        file.commit())
        return true;
    error = file.errorString();
    return false;
}

void HostStore::reloadConfig() {
    setConfigHosts(SSHConfigParser::readUserConfig());
}
