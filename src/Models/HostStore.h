// The shared store of saved hosts (kept in the hosts file) and ssh configuration aliases.
#pragma once

#include "ConfigHost.h"
#include "HostEntry.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>
#include <optional>

class HostStore : public QObject {
    Q_OBJECT
public:
    // The one store of the program, made on first use (loads the hosts file, reads the config).
    static HostStore& shared();

    // Computes fileURL, loads the hosts file and reads the ssh configuration. Tests make their
    // own stores; the program uses shared().
    explicit HostStore(QObject* parent = nullptr);

    const QList<HostEntry>& hosts() const { return hosts_; }
    void setHosts(QList<HostEntry> hosts); // emits changed()

    const QList<ConfigHost>& configHosts() const { return configHosts_; }
    void setConfigHosts(QList<ConfigHost> configHosts); // emits changed()

    // When set, save() writes nothing.
    bool readOnly() const { return readOnly_; }
    void setReadOnly(bool readOnly) { readOnly_ = readOnly; }

    // The hosts file's path: "$KELVO_DATA/hosts.json" when KELVO_DATA is present (even
    // empty, relative to the working directory), else "<data folder>/Kelvo/hosts.json".
    QString fileURL() const { return fileURL_; }

    // Distinct group names in order of first appearance, the empty one included.
    QStringList groups() const;

    // Replaces the first record with the same id in place, else appends; then saves.
    void upsert(const HostEntry& entry);
    // Removes every record with that id; then saves (also when nothing matched).
    void remove(const QUuid& id);
    // The first record with that id.
    std::optional<HostEntry> host(const QUuid& id) const;

    // True when the hosts file existed but could not be read or was rejected: none of its
    // hosts were loaded, and the first save keeps it beside the new one (see save()).
    bool loadFailed() const { return loadFailed_; }

    // Writes the hosts file atomically. A file that existed but failed to load is first kept
    // beside it as "hosts.json.broken-<timestamp>". A failure leaves the old file whole and
    // the change in memory, for the next save that succeeds; it is told by saveFailed().
    void save();

    // Reads the ssh configuration afresh and replaces configHosts (emits changed()).
    void reloadConfig();
    // True when the last reading of the ssh configuration met one of its bounds (time, count
    // of aliases, length of a line) and configHosts may lack aliases that ssh reads.
    bool configIncomplete() const { return configIncomplete_; }

Q_SIGNALS:
    // Emitted once for every write of hosts or configHosts, also when the value is unchanged.
    void changed();
    // A save did not reach the file, for the system's reason. Once per run of failed saves:
    // not again until a save has succeeded.
    void saveFailed(const QString& reason);
    // A reading of the ssh configuration left aliases out; once for each such reading.
    void configReadIncomplete();

private:
    bool writeFile(QString& error);

    QList<HostEntry> hosts_;
    QList<ConfigHost> configHosts_;
    bool readOnly_ = false;
    QString fileURL_;
    bool loadFailed_ = false;
    bool keepUnreadableFile_ = false;
    bool saveFailing_ = false;
    bool configIncomplete_ = false;
};
