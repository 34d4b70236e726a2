// The Edit menu's commands, carried out by whichever widget has keyboard focus: the
// terminal view, the search field or a field of the host editor.
#pragma once

namespace EditCommands {

enum class Edit { Undo, Redo, Cut, Copy, Paste, SelectAll };

// Does nothing when the focused widget cannot carry out the command.
void perform(Edit edit);

} // namespace EditCommands
