// The terminal view: the front end of one terminal. Paints its screen and turns keys, mouse,
// paste, input methods and its own size into calls on it; owns nothing of it.
//
// Everything is called on the main thread.
#pragma once

#include "Terminal/TerminalColor.h"

#include <QFont>
#include <QKeySequence>
#include <QList>
#include <QString>
#include <QWidget>
#include <optional>

class Terminal;

class TerminalView : public QWidget {
    Q_OBJECT
public:
    // The terminal must outlive the view, and shows in no other view meanwhile. The view
    // sets its cell size in pixels at once and its window size as soon as the view has one.
    explicit TerminalView(Terminal* terminal, QWidget* parent = nullptr);
    ~TerminalView() override;

    Terminal* terminal() const;

    // Theme. Setting the font recomputes the cell size and, for a non-empty widget, the
    // columns and rows; resizes the terminal, clears the selection.
    void setTerminalFont(const QFont& font);
    QFont terminalFont() const;
    void setDefaultColors(const QColor& background, const QColor& foreground);
    void setCursorColor(const QColor& color);
    void setSelectionColor(const QColor& color);
    // Replaces the ANSI colours 0 to 15; a list of any other length is ignored.
    void installPalette(const QList<TerminalColor>& colors);

    // Keys the view leaves to the window's menus; every other key goes to the program, even
    // one a menu or shortcut would take.
    void setMenuKeys(const QList<QKeySequence>& keys);

    int columns() const;
    int rows() const;

    // Selection over the whole buffer, scrollback included.
    void selectAll();
    std::optional<QString> selectedText() const;

    // Places an input method's candidate window at the cursor.
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

public Q_SLOTS:
    void copy();
    void paste();

Q_SIGNALS:
    void terminalSizeChanged(int columns, int rows);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    // Tab and Backtab belong to the program, not to the focus chain.
    bool focusNextPrevChild(bool next) override;

private:
    struct Private;
    Private* d;
};
