// The root object of the program: owns the main window, the host store's use, the host
// list's requests, the sessions pane and the open host editor; carries out the commands.
// The unattended mode drives it through SnapshotApp.
#pragma once

#include "HostEditor/HostEditorView.h"
#include "Models/ConfigHost.h"
#include "Models/HostEntry.h"
#include "SessionsPane/SessionsController.h"
#include "Sidebar/SidebarActions.h"
#include "Snapshot/SnapshotApp.h"
#include "main/MainWindow.h"

#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>

class HostStore;

class AppDelegate : public QObject, public SnapshotApp {
    Q_OBJECT
public:
    // Takes the shared store (its first use loads the hosts file and the ssh configuration).
    explicit AppDelegate(QObject* parent = nullptr);
    ~AppDelegate() override;

    // Start-up: registers the font-size default, builds the window and its menu, connects
    // to the host list's requests, then shows the window and tells of a hosts file that did
    // not load.
    void applicationDidFinishLaunching();
    void launchUnattended() override;

    // Brings the main window to the front, restored when minimised.
    void raiseWindow();

    MainWindow* window() const override;
    HostStore& store() const override { return store_; }
    SidebarActions& actions() { return actions_; }
    SessionsController* sessions() const override { return sessions_; }
    HostEditorView* editorWindow() const override { return editorWindow_; }

    // Opens the host editor for a host, or for a new one; does nothing while one is open.
    void showEditor(const std::optional<HostEntry>& host) override;
    // Closes the editor without storing anything (the editor's own completion then does nothing).
    void dismissEditor() override;

    // Asks before quitting while sessions run (never when unattended); true = quit.
    bool applicationShouldTerminate();
    // Marks every session ended and sends SIGTERM to every running child.
    void applicationWillTerminate();
    // The main window's close button: closes the current tab, or quits when none is open.
    bool windowShouldClose();

    // Menu commands.
    void newHost();
    void newLocalTerminal();
    void focusQuickConnect();
    void reconnect();
    void closeTab();
    void nextTab();
    void prevTab();
    void selectTabN(qint64 index);
    void biggerFont();
    void smallerFont();
    void resetFont();
    void toggleSidebar();
    void openSSHConfig();
    void openDataFolder();
    void quit() override;
    void minimize();
    void about();

private:
    // What both start-ups share: the window, its menu and the host list's requests.
    void launch();
    void buildWindow();
    void buildMainMenu();
    // Tells the user of a hosts file that failed to load, and from now on of failed saves.
    void tellAboutTheHostsFile();
    void connectHost(const HostEntry& host);
    void connectConfig(const ConfigHost& alias);
    void quickConnect(const QString& text);
    void openSshSession(const QString& title, const QStringList& args);
    void applyFontSize(double points);
    void editorDone(const std::optional<HostEntry>& result);

    HostStore& store_;
    SidebarActions actions_;
    QPointer<SessionsController> sessions_;
    std::unique_ptr<MainWindow> window_;
    QPointer<HostEditorView> editorWindow_;
    bool unattended_ = false;
};
