/*
 * Wires the shared host store, the host list's requests, the sessions controller and the main
 * window together, and carries out the menu commands. Both start-ups run launch, which builds the
 * window before its menu and then routes the host list's signals to the ssh session openers. At
 * most one host editor exists, tracked in editorWindow_: editorDone stores the result, and
 * dismissEditor clears the pointer before closing, so a later completion does nothing. Quitting,
 * whether from the menu or from closing the window with no tab left, passes through
 * applicationShouldTerminate and ends the event loop with exitEventLoop.
 */
#include "AppDelegate.h"

#include "FontSize.h"
#include "MainWindow.h"
#include "QuickConnect.h"
#include "StoreNotices.h"

#include "AppShell/DesktopIntegration.h"
#include "HostEditor/HostEditorView.h"
#include "Models/HostStore.h"
#include "Models/PathExpansion.h"
#include "Models/Prefs.h"
#include "Sessions/Session.h"
#include "SessionsPane/SessionsController.h"
#include "Sidebar/SidebarView.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <limits>

namespace {
// Leaves the event loop without first asking the windows to close: QApplication::quit()
// would, and the main window's close request closes a tab instead.
void exitEventLoop() {
    // Exit code 0 makes the event loop's exec return 0.
    QCoreApplication::exit(0);
}
} // namespace

AppDelegate::AppDelegate(QObject* parent)
    : QObject(parent)
    , store_(HostStore::shared())
    , sessions_(new SessionsController) {}

// The editor goes first; resetting the window then deletes the sessions pane it holds, which nulls
// the sessions_ QPointer.
AppDelegate::~AppDelegate() {
    delete editorWindow_;
    window_.reset();
    // By then sessions_ is null unless buildWindow never ran, so the pane is deleted exactly once.
    delete sessions_; // only still alive when the window was never built
}

void AppDelegate::applicationDidFinishLaunching() {
    launch();
    raiseWindow();
    // The notices are parented to window_, which is built and shown by this point.
    tellAboutTheHostsFile();
}

void AppDelegate::launchUnattended() {
    // Must be set before launch, because buildWindow copies it into persistLayout.
    unattended_ = true;
    launch();
}

void AppDelegate::launch() {
    Prefs::registerFontSizeDefault(FontSize::defaultSize);
    // The window comes before the menu, which is built on window_'s menu bar.
    buildWindow();
    buildMainMenu();

    connect(&actions_, &SidebarActions::connectHost, this, &AppDelegate::connectHost);
    connect(&actions_, &SidebarActions::connectConfig, this, &AppDelegate::connectConfig);
    connect(&actions_, &SidebarActions::quickConnect, this, &AppDelegate::quickConnect);
    connect(&actions_, &SidebarActions::edit, this, &AppDelegate::showEditor);
}

void AppDelegate::tellAboutTheHostsFile() {
    // A load that already failed is reported once here; the connections below cover failures that
    // happen later.
    if (store_.loadFailed())
        StoreNotices::showUnreadableFile(window_.get(), store_.fileURL());
    connect(&store_, &HostStore::saveFailed, this, [this](const QString& reason) {
        StoreNotices::showFailedSave(window_.get(), store_.fileURL(), reason);
    });
    if (store_.configIncomplete())
        StoreNotices::showIncompleteConfig(window_.get());
    connect(&store_, &HostStore::configReadIncomplete, this,
            [this] { StoreNotices::showIncompleteConfig(window_.get()); });
}

void AppDelegate::raiseWindow() {
    // Clears only the minimised bit, so a maximised or full-screen state survives.
    window_->setWindowState(window_->windowState() & ~Qt::WindowMinimized);
    window_->show();
    window_->raise();
    window_->activateWindow();
}

MainWindow* AppDelegate::window() const {
    return window_.get();
}

void AppDelegate::buildWindow() {
    auto* sidebar = new SidebarView(store_, actions_);
    window_ = std::make_unique<MainWindow>(sidebar, sessions_);
    window_->persistLayout = !unattended_;
    // The window's close button is routed through windowShouldClose, which may close a tab
    // instead.
    window_->shouldClose = [this] { return windowShouldClose(); };

    connect(sessions_, &SessionsController::titleChanged, window_.get(),
            &MainWindow::setWindowTitle);
    connect(sessions_, &SessionsController::newLocalTerminalRequested, this,
            &AppDelegate::newLocalTerminal);
}

void AppDelegate::connectHost(const HostEntry& host) {
    openSshSession(host.name.isEmpty() ? host.host : host.name, host.sshArgs());
}

void AppDelegate::connectConfig(const ConfigHost& alias) {
    // The alias is both the title and the ssh destination, after the keep-alive pair.
    openSshSession(alias.alias, keepAliveArgs() + destinationArgs(alias.alias));
}

void AppDelegate::quickConnect(const QString& text) {
    const QuickConnectTarget target = quickConnectTarget(text);
    openSshSession(target.title, target.args);
}

void AppDelegate::openSshSession(const QString& title, const QStringList& args) {
    sessions_->open(Session::create(title, Session::Kind::ssh(args)), true);
}

void AppDelegate::showEditor(const std::optional<HostEntry>& host) {
    if (editorWindow_)
        return;
    // Also counts as new when the given host's id is not in the store.
    const bool isNew = !host || !store_.host(host->id);
    // The completion may run after this delegate is gone; the QPointer turns it into a no-op then.
    QPointer<AppDelegate> self(this);
    auto* editor = new HostEditorView(
        host.value_or(HostEntry{}), store_.groups(), isNew,
        [self](const std::optional<HostEntry>& result) {
            if (self)
                self->editorDone(result);
        },
        window_.get());
    // The editor deletes itself on close, and the QPointer editorWindow_ then becomes null, which
    // re-enables showEditor.
    editor->setAttribute(Qt::WA_DeleteOnClose);
    editor->setWindowModality(Qt::WindowModal);
    // Set before open, so a second request while this one is showing returns early.
    editorWindow_ = editor;
    window_->raise();
    window_->activateWindow();
    editor->open();
}

void AppDelegate::editorDone(const std::optional<HostEntry>& result) {
    // A completion that arrives after dismissEditor, or after the editor is gone, stores nothing.
    if (!editorWindow_)
        return;
    // An empty result means the user cancelled, so the store is left alone.
    if (result)
        store_.upsert(*result);
    dismissEditor();
}

void AppDelegate::dismissEditor() {
    if (HostEditorView* editor = editorWindow_) {
        // Cleared before close, so a completion fired during close finds no editor and stores
        // nothing.
        editorWindow_ = nullptr;
        editor->close();
    }
}

bool AppDelegate::applicationShouldTerminate() {
    const auto& all = sessions_->sessions();
    const auto running =
        std::count_if(all.begin(), all.end(), [](const auto& s) { return s->running(); });
    // With no running session, or in unattended mode, the quit goes ahead without a question.
    if (running < 1 || unattended_)
        return true;
    QMessageBox question(window_.get());
    question.setWindowTitle(QStringLiteral("澜栖"));
    question.setText(QStringLiteral("还有 ") + QString::number(running) +
                     QStringLiteral(" 个会话在运行，确定退出？"));
    QPushButton* quitButton = question.addButton(QStringLiteral("退出"), QMessageBox::AcceptRole);
    question.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
    question.setDefaultButton(quitButton);
    question.exec();
    // Cancel, Escape or closing the box leaves clickedButton different from quitButton, so the
    // answer is false.
    return question.clickedButton() == quitButton;
}

void AppDelegate::applicationWillTerminate() {
    // window_ is null when the window was never built.
    if (window_)
        window_->saveLayout();
    for (const auto& session : sessions_->sessions())
        session->end();
}

bool AppDelegate::windowShouldClose() {
    if (const auto current = sessions_->current()) {
        sessions_->close(current);
        // Returning false keeps the window open while a tab closes.
        return false;
    }
    // Without a Dock to bring the window back, closing the last view of Kelvo quits it.
    if (!applicationShouldTerminate())
        return false;
    // Queued, so the close event finishes and MainWindow saves its layout before the loop exits.
    QMetaObject::invokeMethod(qApp, &exitEventLoop, Qt::QueuedConnection);
    return true;
}

void AppDelegate::newHost() {
    showEditor(std::nullopt);
}

void AppDelegate::newLocalTerminal() {
    sessions_->open(Session::create(QStringLiteral("本地"), Session::Kind::local()), true);
}

void AppDelegate::focusQuickConnect() {
    window_->raise();
    window_->activateWindow();
    actions_.requestSearchFocus();
}

void AppDelegate::reconnect() {
    const auto current = sessions_->current();
    if (!current)
        return;
    // Toggles the session: a stopped one starts again, and a running one is ended.
    if (!current->running()) {
        current->start();
        return;
    }
    current->end();
}

void AppDelegate::closeTab() {
    if (const auto current = sessions_->current())
        sessions_->close(current);
    else
        window_->close();
}

void AppDelegate::nextTab() {
    sessions_->selectRelative(1);
}

void AppDelegate::prevTab() {
    sessions_->selectRelative(-1);
}

// The Window menu passes the largest qint64 here for its ninth item.
void AppDelegate::selectTabN(qint64 index) {
    sessions_->selectIndex(index);
}

void AppDelegate::biggerFont() {
    // Clamped by FontSize::stepped, e.g. 32 + 1 stays 32 and 9 − 1 stays 9.
    applyFontSize(FontSize::stepped(Prefs::fontSize(), 1));
}

void AppDelegate::smallerFont() {
    applyFontSize(FontSize::stepped(Prefs::fontSize(), -1));
}

void AppDelegate::resetFont() {
    applyFontSize(FontSize::defaultSize);
}

void AppDelegate::applyFontSize(double points) {
    Prefs::setFontSize(points);
    // The preference is written first, so the sessions read the new size when they reapply the
    // font.
    sessions_->applyFont();
}

void AppDelegate::toggleSidebar() {
    window_->toggleSidebar();
}

void AppDelegate::openSSHConfig() {
    // The tilde is expanded here, because the path is passed on as it stands.
    DesktopIntegration::openWithDefaultApplication(expandTilde(QStringLiteral("~/.ssh/config")));
}

void AppDelegate::openDataFolder() {
    DesktopIntegration::revealInFileManager(store_.fileURL());
}

void AppDelegate::quit() {
    // Exits directly, without close events, once the user agrees or nothing is running.
    if (applicationShouldTerminate())
        exitEventLoop();
}

void AppDelegate::minimize() {
    // Minimises whichever window is active, not necessarily the main window.
    if (QWidget* active = QApplication::activeWindow())
        active->showMinimized();
}

void AppDelegate::about() {
    QMessageBox::about(
        window_.get(), QStringLiteral("关于澜栖"),
        QStringLiteral("澜栖 %1\nSSH 连接管理器").arg(QApplication::applicationVersion()));
}
