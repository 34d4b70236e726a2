// The one table of Kelvo's keyboard shortcuts. Menus, tooltips and hint texts take their
// key text from here, so a hint never names a key that does not work.
#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>

namespace KeyBindings {

enum class Command {
    NewHost,
    NewLocalTerminal,
    QuickConnect,
    Reconnect,
    CloseTab,
    Quit,
    Hide,
    Minimize,
    Undo,
    Redo,
    Cut,
    Copy,
    Paste,
    SelectAll,
    ToggleSidebar,
    BiggerFont,
    SmallerFont,
    DefaultFont,
    NextTab,
    PreviousTab,
    Tab1,
    Tab2,
    Tab3,
    Tab4,
    Tab5,
    Tab6,
    Tab7,
    Tab8,
    Tab9,
};

// The keys of a command, the first being the one shown.
QList<QKeySequence> keys(Command command);
// The shown key as the user reads it, for example "Ctrl+Shift+T".
QString text(Command command);
// The keys that belong to a menu command even in a terminal: every key of the table but
// undo, redo and cut, which the terminal sends to its program.
QList<QKeySequence> menuKeys();

} // namespace KeyBindings
