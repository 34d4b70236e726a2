/*
 * Sends an Edit menu command to the widget with keyboard focus. An editable combo box is reduced
 * to its line edit first. The terminal view takes only copy, paste and select all, while the three
 * Qt text widget kinds take all six commands through one template. Any other focus does nothing.
 */
#include "EditCommands.h"

#include "TerminalView/TerminalView.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace EditCommands {

namespace {

// Works for any widget type with all six slots, which is why it serves QLineEdit, QPlainTextEdit
// and QTextEdit alike.
template <typename TextWidget> void performOn(TextWidget* widget, Edit edit) {
    switch (edit) {
    case Edit::Undo:
        widget->undo();
        break;
    case Edit::Redo:
        widget->redo();
        break;
    case Edit::Cut:
        widget->cut();
        break;
    case Edit::Copy:
        widget->copy();
        break;
    case Edit::Paste:
        widget->paste();
        break;
    case Edit::SelectAll:
        widget->selectAll();
        break;
    }
}

} // namespace

void perform(Edit edit) {
    QWidget* focus = QApplication::focusWidget();
    // A combo box with a line edit is editable; the commands act on that line edit's text.
    if (auto* combo = qobject_cast<QComboBox*>(focus); combo && combo->lineEdit())
        focus = combo->lineEdit();
    // Undo, Redo and Cut fall through every branch and do nothing here.
    if (auto* terminal = qobject_cast<TerminalView*>(focus)) {
        // The terminal has no undo and cannot cut from the screen.
        if (edit == Edit::Copy)
            terminal->copy();
        else if (edit == Edit::Paste)
            terminal->paste();
        else if (edit == Edit::SelectAll)
            terminal->selectAll();
    } else if (auto* line = qobject_cast<QLineEdit*>(focus)) {
        performOn(line, edit);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(focus)) {
        performOn(plain, edit);
    } else if (auto* rich = qobject_cast<QTextEdit*>(focus)) {
        performOn(rich, edit);
    }
}

} // namespace EditCommands
