// The main window: the host list and the sessions pane side by side in a splitter.
// Its geometry and the divider are kept in the settings ("KelvoMain", "KelvoSplit").
#pragma once

#include <QMainWindow>
#include <QTimer>
#include <functional>

class QSplitter;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow(QWidget* sidebar, QWidget* sessionsPane);

    QSplitter* splitter() const { return splitter_; }
    bool sidebarCollapsed() const;
    // Collapses the host list, or brings it back at its last width.
    void toggleSidebar();

    // Asked when the user closes the window; the window closes only on true.
    std::function<bool()> shouldClose = [] { return true; };

    // Writes the geometry and divider now rather than after the pending delay.
    void saveLayout();
    // Off for the unattended mode, whose demo geometry must not replace the user's.
    bool persistLayout = true;

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void restoreLayout();

    QSplitter* splitter_;
    QTimer saveTimer_;
    int sidebarWidth_ = 240;
};
