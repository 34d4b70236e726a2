// The requests from the host list to the application shell, as signals the application
// delegate connects to; with nothing connected they do nothing.
#pragma once

#include "Models/ConfigHost.h"
#include "Models/HostEntry.h"

#include <QObject>
#include <QString>
#include <optional>

class SidebarActions : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    int focusSearch() const { return focusSearch_; }
    // Every change moves keyboard focus into the search field.
    void requestSearchFocus() {
        ++focusSearch_;
        Q_EMIT focusSearchChanged(focusSearch_);
    }

Q_SIGNALS:
    void connectHost(const HostEntry& host);
    void connectConfig(const ConfigHost& alias);
    void quickConnect(const QString& text);
    // A host to edit, or none for a new one.
    void edit(const std::optional<HostEntry>& host);
    void focusSearchChanged(int counter);

private:
    int focusSearch_ = 0;
};
