/*
 * Maps each Command to a fixed list of shortcuts through one switch in table, which the public
 * functions read. keys returns the whole list, and text the first sequence in the platform's
 * native text. menuKeys gathers every shortcut of the commands from NewHost to Tab9, except Undo,
 * Redo and Cut. Most commands use Ctrl+Shift; Undo, Cut and the font sizes use plain Ctrl; tab
 * switching uses Alt with a digit.
 */
#include "KeyBindings.h"

#include <QHash>

namespace KeyBindings {

namespace {

// A value matching no case reaches the empty list returned after the switch.
QList<QKeySequence> table(Command command) {
    using K = QKeySequence;
    switch (command) {
    case Command::NewHost:
        return {K(Qt::CTRL | Qt::SHIFT | Qt::Key_N)};
    case Command::NewLocalTerminal:
        return {K(Qt::CTRL | Qt::SHIFT | Qt::Key_T)};
    case Command::QuickConnect:
        return {K(Qt::CTRL | Qt::SHIFT | Qt::Key_L)};
    case Command::Reconnect:
        return {K(Qt::CTRL | Qt::SHIFT | Qt::Key_R)};
    case Command::CloseTab:
        return {K(Qt::CTRL | Qt::SHIFT | Qt::Key_W)};
    case Command::Quit:
        return {K(Qt::CTRL | Qt::SHIFT | Qt::Key_Q)};
    case Command::Hide:
        return {K(Qt::CTRL | Qt::SHIFT | Qt::Key_H)};
    case Command::Minimize:
        return {K(Qt::CTRL | Qt::SHIFT | Qt::Key_M)};
    case Command::Undo:
        return {K(Qt::CTRL | Qt::Key_Z)};
    case Command::Redo:
        return {K(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)};
    case Command::Cut:
        return {K(Qt::CTRL | Qt::Key_X)};
    case Command::Copy:
        return {K(Qt::CTRL | Qt::SHIFT | Qt::Key_C)};
    case Command::Paste:
        return {K(Qt::CTRL | Qt::SHIFT | Qt::Key_V)};
    case Command::SelectAll:
        return {K(Qt::CTRL | Qt::SHIFT | Qt::Key_A)};
    case Command::ToggleSidebar:
        return {K(Qt::CTRL | Qt::SHIFT | Qt::Key_S)};
    case Command::BiggerFont:
        // Ctrl++ arrives as Ctrl+Shift++ where + is Shift+=, as on a US layout.
        return {K(Qt::CTRL | Qt::Key_Equal), K(Qt::CTRL | Qt::Key_Plus),
                K(Qt::CTRL | Qt::SHIFT | Qt::Key_Plus)};
    case Command::SmallerFont:
        return {K(Qt::CTRL | Qt::Key_Minus)};
    case Command::DefaultFont:
        return {K(Qt::CTRL | Qt::Key_0)};
    case Command::NextTab:
        return {K(Qt::CTRL | Qt::Key_PageDown)};
    case Command::PreviousTab:
        return {K(Qt::CTRL | Qt::Key_PageUp)};
    case Command::Tab1:
        // Alt with a digit picks a tab by position, 1 through 9.
        return {K(Qt::ALT | Qt::Key_1)};
    case Command::Tab2:
        return {K(Qt::ALT | Qt::Key_2)};
    case Command::Tab3:
        return {K(Qt::ALT | Qt::Key_3)};
    case Command::Tab4:
        return {K(Qt::ALT | Qt::Key_4)};
    case Command::Tab5:
        return {K(Qt::ALT | Qt::Key_5)};
    case Command::Tab6:
        return {K(Qt::ALT | Qt::Key_6)};
    case Command::Tab7:
        return {K(Qt::ALT | Qt::Key_7)};
    case Command::Tab8:
        return {K(Qt::ALT | Qt::Key_8)};
    case Command::Tab9:
        return {K(Qt::ALT | Qt::Key_9)};
    }
    return {};
}

} // namespace

QList<QKeySequence> keys(Command command) {
    return table(command);
}

QString text(Command command) {
    const QList<QKeySequence> all = table(command);
    // A command with no keys gives an empty string; only the first sequence is shown, so
    // BiggerFont reads as Ctrl+=.
    return all.isEmpty() ? QString() : all.first().toString(QKeySequence::NativeText);
}

QList<QKeySequence> menuKeys() {
    QList<QKeySequence> result;
    // Steps through the integer values from NewHost to Tab9, so it covers each command whose value
    // lies between those two.
    for (int c = int(Command::NewHost); c <= int(Command::Tab9); ++c) {
        const auto command = Command(c);
        // Ctrl+Z, Ctrl+Shift+Z and Ctrl+X are left out of this list, though keys still returns
        // them.
        if (command != Command::Undo && command != Command::Redo && command != Command::Cut)
            result += table(command);
    }
    return result;
}

} // namespace KeyBindings
