/*
 * Builds the sidebar's bottom strip: a one-pixel divider above a 30 px row, with the add and
 * reload buttons on the left and the count label pushed to the right by a stretch. The buttons
 * only forward their clicks as addRequested and reloadRequested. Colours come from SidebarStyle
 * applied to the bar's palette. updateColors recomputes them at construction and again on every
 * palette change, so the icons and text follow theme switches.
 */
#include "Sidebar/BottomBar.h"

#include "AppShell/Icons.h"
#include "AppShell/KeyBindings.h"
#include "Sidebar/SidebarStyle.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace {

// Made without a parent; adding the button to the row layout reparents it to the strip.
QToolButton* plainButton(const QString& objectName, const QString& toolTip) {
    auto* button = new QToolButton;
    button->setObjectName(objectName);
    button->setToolTip(toolTip);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setIconSize({14, 14});
    return button;
}

} // namespace

BottomBar::BottomBar(QWidget* parent)
    : QWidget(parent)
    , divider_(new QFrame)
    , add_(plainButton(QStringLiteral("addHostButton"),
                       QStringLiteral("添加主机 ") +
                           KeyBindings::text(KeyBindings::Command::NewHost)))
    , reload_(plainButton(QStringLiteral("reloadConfigButton"),
                          QStringLiteral("重新读取 ~/.ssh/config")))
    , count_(new QLabel) {
    count_->setObjectName(QStringLiteral("hostCount"));
    // The caption font is derived from the bar's own font, so it follows that font's family.
    count_->setFont(SidebarStyle::caption(font()));

    divider_->setFrameShape(QFrame::HLine);
    divider_->setFrameShadow(QFrame::Plain);
    divider_->setFixedHeight(1);

    auto* strip = new QWidget;
    strip->setFixedHeight(30);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(12);
    row->addWidget(add_);
    row->addWidget(reload_);
    row->addStretch(1);
    row->addWidget(count_);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(divider_);
    column->addWidget(strip);

    connect(add_, &QToolButton::clicked, this, &BottomBar::addRequested);
    connect(reload_, &QToolButton::clicked, this, &BottomBar::reloadRequested);
    // Shows 0 until the owner calls setCount.
    setCount(0);
    updateColors();
}

void BottomBar::setCount(qsizetype count) {
    count_->setText(QString::number(count) + QStringLiteral(" 台"));
}

void BottomBar::changeEvent(QEvent* event) {
    // Only palette changes need new colours; the base handler runs for every event either way.
    if (event->type() == QEvent::PaletteChange)
        updateColors();
    QWidget::changeEvent(event);
}

void BottomBar::updateColors() {
    const QColor secondary = SidebarStyle::secondary(palette());
    // Icons are rebuilt rather than recoloured, since each symbol is made in the colour passed in.
    add_->setIcon(Icons::symbol(QStringLiteral("plus"), secondary));
    reload_->setIcon(Icons::symbol(QStringLiteral("arrow.clockwise"), secondary));
    QPalette countPalette = count_->palette();
    countPalette.setColor(QPalette::WindowText, SidebarStyle::tertiary(palette()));
    count_->setPalette(countPalette);
    QPalette dividerPalette = divider_->palette();
    dividerPalette.setColor(QPalette::WindowText, SidebarStyle::separator(palette()));
    divider_->setPalette(dividerPalette);
}
