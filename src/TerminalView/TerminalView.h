// The terminal view: shows one emulated screen and runs at most one child on it at a time.
//
// Everything is called on the main thread. Process events are reported through signals.
#pragma once

#include "Terminal/TerminalColor.h"

#include <QFont>
#include <QKeySequence>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>

class TerminalView : public QWidget {
    Q_OBJECT
public:
    explicit TerminalView(QWidget* parent = nullptr);
    // A running child is ended (SIGTERM, SIGKILL after 0.5 s) and reaped without waiting
    // for it (see PtyProcess); nothing is reported.
    ~TerminalView() override;

    // Theme. Setting the font recomputes the cell size and, for a non-empty widget, the
    // columns and rows; resizes the screen, tells a running child, clears the selection.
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

    // Starts a child (see PtyProcess). Refused silently while one runs. On failure writes
    // "\r\nProcess launch failed: <error>\r\n" and emits processStartFailed().
    void startProcess(const QString& executable, const QStringList& arguments,
                      const QStringList& environment, const std::optional<QString>& argumentZero,
                      const QString& workingDirectory);
    bool processRunning() const;
    // SIGTERM once per call while a child runs.
    void terminateProcess();

    // Interprets text at once as if the child had written it; nothing reaches the child.
    void feed(const QString& text);
    void feed(QByteArrayView bytes);
    // Sends text to the child as if typed; dropped when no child runs.
    void send(const QString& text);

    // Selection over the whole buffer, scrollback included.
    void selectAll();
    std::optional<QString> selectedText() const;
    // The text of the scrollback and the screen, one line per row, trailing blanks cut.
    QString bufferText() const;

    // Places an input method's candidate window at the cursor.
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

public Q_SLOTS:
    void copy();
    void paste();

Q_SIGNALS:
    void processTerminated(std::optional<int> exitCode);
    void processStartFailed(const QString& error);
    void terminalSizeChanged(int columns, int rows);
    void titleChanged(const QString& title);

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
