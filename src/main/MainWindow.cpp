/*
 * Lays the host list and the sessions pane side by side in a horizontal splitter. It restores
 * geometry and divider from the settings when built, and saves them 400 ms after the last move,
 * resize or divider drag, or at once on close. sidebarWidth_ keeps the last open width of the host
 * list, so toggleSidebar can collapse it to zero and bring it back.
 */
#include "MainWindow.h"

#include "Models/Prefs.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QSplitter>

namespace {
const QString geometryKey = QStringLiteral("KelvoMain");
const QString splitterKey = QStringLiteral("KelvoSplit");
constexpr int sidebarMinimum = 200;
constexpr int sidebarMaximum = 360;
constexpr int sessionsMinimum = 420;
} // namespace

MainWindow::MainWindow(QWidget* sidebar, QWidget* sessionsPane)
    : splitter_(new QSplitter(Qt::Horizontal, this)) {
    setWindowTitle(QStringLiteral("澜栖"));
    sidebar->setMinimumWidth(sidebarMinimum);
    sidebar->setMaximumWidth(sidebarMaximum);
    sessionsPane->setMinimumWidth(sessionsMinimum);
    splitter_->addWidget(sidebar);
    splitter_->addWidget(sessionsPane);
    // Only the host list may collapse, and the sessions pane takes all extra width when the window
    // grows.
    splitter_->setCollapsible(0, true);
    splitter_->setCollapsible(1, false);
    splitter_->setStretchFactor(0, 0);
    splitter_->setStretchFactor(1, 1);
    splitter_->setChildrenCollapsible(true);
    setCentralWidget(splitter_);
    setMinimumSize(700, 400);

    // Saving is debounced so a drag writes the settings once, not on every pixel.
    saveTimer_.setSingleShot(true);
    saveTimer_.setInterval(400);
    connect(&saveTimer_, &QTimer::timeout, this, &MainWindow::saveLayout);
    connect(splitter_, &QSplitter::splitterMoved, this, [this] {
        // A collapsed host list reports width 0, which is not recorded, so the earlier width comes
        // back on toggle.
        if (!sidebarCollapsed())
            sidebarWidth_ = splitter_->sizes().constFirst();
        saveTimer_.start();
    });

    restoreLayout();
}

bool MainWindow::sidebarCollapsed() const {
    return splitter_->sizes().constFirst() == 0;
}

void MainWindow::toggleSidebar() {
    const int total = splitter_->width();
    if (sidebarCollapsed()) {
        // E.g. a 1000-pixel splitter and a width of 240 give {240, 760}; max keeps the pane's
        // share from going negative.
        splitter_->setSizes({sidebarWidth_, std::max(total - sidebarWidth_, 0)});
    } else {
        sidebarWidth_ = splitter_->sizes().constFirst();
        splitter_->setSizes({0, total});
    }
    saveTimer_.start();
}

void MainWindow::restoreLayout() {
    // Defaults, centred on the primary screen, that stored geometry then replaces when there is
    // any.
    resize(1100, 680);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    const QByteArray geometry = Prefs::d().value(geometryKey).toByteArray();
    if (!geometry.isEmpty())
        restoreGeometry(geometry);
    const QByteArray divider = Prefs::d().value(splitterKey).toByteArray();
    // Empty or unreadable divider state falls back to the remembered width, 240 by default.
    if (divider.isEmpty() || !splitter_->restoreState(divider))
        splitter_->setSizes({sidebarWidth_, width() - sidebarWidth_});
    if (!sidebarCollapsed())
        sidebarWidth_ = splitter_->sizes().constFirst();
}

void MainWindow::saveLayout() {
    if (!persistLayout)
        return;
    Prefs::d().setValue(geometryKey, saveGeometry());
    Prefs::d().setValue(splitterKey, splitter_->saveState());
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // The owner's shouldClose decides; ignoring the event leaves the window open.
    if (!shouldClose()) {
        event->ignore();
        return;
    }
    saveLayout();
    event->accept();
}

void MainWindow::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    // Moves and resizes before the window is shown, such as those during restoreLayout, do not
    // start a save.
    if (isVisible())
        saveTimer_.start();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    if (isVisible())
        saveTimer_.start();
}
