#include "HostStore.h"

#include "HostsFile.h"
#include "RegularFile.h"
#include "SSHConfigParser.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <sys/stat.h>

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
        std::optional<QList<HostEntry>> loaded;
        if (const std::optional<QByteArray> bytes =
                RegularFile::readAll(fileURL_, HostsFile::maxFileSize))
            loaded = HostsFile::decode(*bytes);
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
    RegularFile::makePrivateFolder(QFileInfo(fileURL_).absolutePath());
    const QByteArray bytes = HostsFile::encode(hosts_);
    // A file that existed but did not load may hold hosts the user still wants: never
    // overwrite it; when it cannot be moved aside, keep the change in memory only.
    if (keepUnreadableFile_) {
        if (!HostsFile::moveAside(fileURL_, &error))
            return false;
        keepUnreadableFile_ = false;
    }
    const bool isNew = !QFileInfo::exists(fileURL_);
    QSaveFile file(fileURL_);
    // Unbuffered, so that a short write (a full disk) shows here: a buffered QSaveFile
    // flushes at commit() and commits a truncated file as a success.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        error = file.errorString();
        return false;
    }
    // Hosts, users, jump hosts, key paths and notes are the user's own, as ssh keeps its
    // lists; a file that exists keeps the mode its user gave it.
    if (isNew && ::fchmod(file.handle(), 0600) != 0) {
        error = qt_error_string(errno);
        return false;
    }
    if (writeAll(file, bytes) && file.commit())
        return true;
    error = file.errorString();
    return false;
}

void HostStore::reloadConfig() {
    bool cut = false;
    QList<ConfigHost> aliases = SSHConfigParser::readUserConfig(&cut);
    configIncomplete_ = cut;
    setConfigHosts(std::move(aliases));
    if (cut)
        Q_EMIT configReadIncomplete();
}
