// The callbacks from the host list to the application shell. Every callback is always
// set: they do nothing until the application delegate installs its own.
#pragma once

#include "Models/ConfigHost.h"
#include "Models/HostEntry.h"

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class SidebarActions : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    std::function<void(const HostEntry&)> connectHost = [](const HostEntry&) {};
    std::function<void(const ConfigHost&)> connectConfig = [](const ConfigHost&) {};
    std::function<void(const QString&)> quickConnect = [](const QString&) {};
    // A host to edit, or none for a new one.
    std::function<void(const std::optional<HostEntry>&)> edit =
        [](const std::optional<HostEntry>&) {};

    int focusSearch() const { return focusSearch_; }
    // Every change moves keyboard focus into the search field.
    void requestSearchFocus() {
        ++focusSearch_;
        Q_EMIT focusSearchChanged(focusSearch_);
    }

Q_SIGNALS:
    void focusSearchChanged(int counter);

private:
    int focusSearch_ = 0;
};
