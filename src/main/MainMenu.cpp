/*
 * Builds the main window's menu bar for AppDelegate, so it needs window_ to exist. Each item is an
 * action whose shortcuts come from KeyBindings and whose trigger calls one delegate command. The
 * Edit items forward to EditCommands::perform, which acts on whatever widget has focus.
 */
#include "AppDelegate.h"
#include "EditCommands.h"
#include "MainWindow.h"

#include "AppShell/KeyBindings.h"

#include <QMenuBar>
#include <limits>

namespace {

using KeyBindings::Command;

// An empty command gives an item with no shortcut, such as About or the two file items.
QAction* addCommand(QMenu* menu, const QString& title, std::optional<Command> command,
                    std::function<void()> handler) {
    QAction* action = menu->addAction(title);
    if (command)
        action->setShortcuts(KeyBindings::keys(*command));
    // The menu is the connection's context, so the connection ends when the menu is destroyed.
    QObject::connect(action, &QAction::triggered, menu,
                     [handler = std::move(handler)] { handler(); });
    return action;
}

} // namespace

void AppDelegate::buildMainMenu() {
    QMenuBar* bar = window_->menuBar();
    using EditCommands::Edit;

    QMenu* app = bar->addMenu(QStringLiteral("澜栖"));
    addCommand(app, QStringLiteral("关于澜栖"), std::nullopt, [this] { about(); });
    app->addSeparator();
    addCommand(app, QStringLiteral("隐藏澜栖"), Command::Hide,
               [this] { window_->showMinimized(); });
    app->addSeparator();
    addCommand(app, QStringLiteral("退出澜栖"), Command::Quit, [this] { quit(); });

    QMenu* file = bar->addMenu(QStringLiteral("文件"));
    addCommand(file, QStringLiteral("添加主机…"), Command::NewHost, [this] { newHost(); });
    addCommand(file, QStringLiteral("新建本地终端"), Command::NewLocalTerminal,
               [this] { newLocalTerminal(); });
    addCommand(file, QStringLiteral("快速连接…"), Command::QuickConnect,
               [this] { focusQuickConnect(); });
    file->addSeparator();
    addCommand(file, QStringLiteral("断开 / 重新连接"), Command::Reconnect,
               [this] { reconnect(); });
    addCommand(file, QStringLiteral("关闭标签"), Command::CloseTab, [this] { closeTab(); });
    file->addSeparator();
    addCommand(file, QStringLiteral("编辑 ~/.ssh/config"), std::nullopt,
               [this] { openSSHConfig(); });
    addCommand(file, QStringLiteral("在文件管理器中显示主机数据"), std::nullopt,
               [this] { openDataFolder(); });

    QMenu* edit = bar->addMenu(QStringLiteral("编辑"));
    // Binds the Edit menu and a command kind into one item whose trigger forwards the kind.
    const auto editItem = [edit](const QString& title, Command command, Edit kind) {
        addCommand(edit, title, command, [kind] { EditCommands::perform(kind); });
    };
    editItem(QStringLiteral("撤销"), Command::Undo, Edit::Undo);
    editItem(QStringLiteral("重做"), Command::Redo, Edit::Redo);
    edit->addSeparator();
    editItem(QStringLiteral("剪切"), Command::Cut, Edit::Cut);
    editItem(QStringLiteral("拷贝"), Command::Copy, Edit::Copy);
    editItem(QStringLiteral("粘贴"), Command::Paste, Edit::Paste);
    editItem(QStringLiteral("全选"), Command::SelectAll, Edit::SelectAll);

    QMenu* view = bar->addMenu(QStringLiteral("显示"));
    addCommand(view, QStringLiteral("显示 / 隐藏侧边栏"), Command::ToggleSidebar,
               [this] { toggleSidebar(); });
    view->addSeparator();
    addCommand(view, QStringLiteral("放大字号"), Command::BiggerFont, [this] { biggerFont(); });
    addCommand(view, QStringLiteral("缩小字号"), Command::SmallerFont, [this] { smallerFont(); });
    addCommand(view, QStringLiteral("默认字号"), Command::DefaultFont, [this] { resetFont(); });

    QMenu* windowMenu = bar->addMenu(QStringLiteral("窗口"));
    addCommand(windowMenu, QStringLiteral("下一个标签"), Command::NextTab, [this] { nextTab(); });
    addCommand(windowMenu, QStringLiteral("上一个标签"), Command::PreviousTab,
               [this] { prevTab(); });
    windowMenu->addSeparator();
    for (int n = 1; n <= 9; ++n) {
        // The ninth item always means the last tab, however many there are.
        const qint64 index = n == 9 ? std::numeric_limits<qint64>::max() : n - 1;
        addCommand(windowMenu, QStringLiteral("标签 %1").arg(n),
                   Command(int(Command::Tab1) + n - 1), [this, index] { selectTabN(index); });
    }
    windowMenu->addSeparator();
    addCommand(windowMenu, QStringLiteral("最小化"), Command::Minimize, [this] { minimize(); });
}
