// What the unattended mode drives of the application: the objects the user drives too. The
// application shell implements it, so the unattended mode needs nothing of the shell.
#pragma once

#include "Models/HostEntry.h"

#include <optional>

class HostStore;
class QWidget;
class SessionsController;

class SnapshotApp {
public:
    // Start-up for the unattended mode: the window and menu the user gets, but the layout is
    // not kept, nothing is shown or told, and quitting never asks.
    virtual void launchUnattended() = 0;
    // The main window, built before the unattended mode starts.
    virtual QWidget* window() const = 0;
    virtual HostStore& store() const = 0;
    virtual SessionsController* sessions() const = 0;
    // Opens the host editor for a host (the one open editor, see editorWindow()).
    virtual void showEditor(const std::optional<HostEntry>& host) = 0;
    // The open host editor, or null.
    virtual QWidget* editorWindow() const = 0;
    // Closes the editor without storing anything.
    virtual void dismissEditor() = 0;
    // The application's quit command (in the unattended mode, without asking).
    virtual void quit() = 0;

protected:
    ~SnapshotApp() = default;
};
