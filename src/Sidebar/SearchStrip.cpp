/*
 * Assembles the search strip. A rounded, tinted backdrop holds the magnifier, the field and the
 * clear button in one row, and an outer layout insets it from the sidebar's edges. The field has
 * no frame and a transparent base, so only the backdrop's fill shows behind the text. The clear
 * button's visibility follows the field's text, and pressing Return is passed on as submitted.
 * Both symbols are tinted from the palette, so they are rendered again at start and after every
 * palette change.
 */
#include "Sidebar/SearchStrip.h"

#include "AppShell/Icons.h"
#include "Sidebar/SearchField.h"
#include "Sidebar/SidebarStyle.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QToolButton>

namespace {

constexpr int symbolSize = 12;

// The field's rounded, faintly tinted backdrop.
class RoundedBackdrop : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(SidebarStyle::fieldFill(palette()));
        // The corner radius of 7 pixels is on both axes.
        painter.drawRoundedRect(QRectF(rect()), 7, 7);
    }
};

} // namespace

SearchStrip::SearchStrip(QWidget* parent)
    : QWidget(parent)
    , magnifier_(new QLabel)
    , field_(new SearchField)
    , clear_(new QToolButton) {
    field_->setObjectName(QStringLiteral("searchField"));
    field_->setPlaceholderText(QStringLiteral("搜索，或输入 user@host 回车直连"));
    // Where even the smallest hint font is cut, the tooltip still says it all.
    field_->setToolTip(field_->placeholderText());
    field_->setFrame(false);
    field_->setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette transparent = field_->palette();
    transparent.setColor(QPalette::Base, Qt::transparent);
    // A transparent base lets RoundedBackdrop's fill show through the field.
    field_->setPalette(transparent);

    clear_->setObjectName(QStringLiteral("clearSearchButton"));
    clear_->setAutoRaise(true);
    // Clicking the button leaves keyboard focus in the field.
    clear_->setFocusPolicy(Qt::NoFocus);
    clear_->setCursor(Qt::ArrowCursor);
    clear_->setIconSize({symbolSize, symbolSize});
    // Without border or padding the button takes only the 12-pixel icon's room.
    clear_->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0; }"));
    // The field starts empty; the textChanged connection shows the button once text appears.
    clear_->hide();

    auto* backdrop = new RoundedBackdrop;
    auto* row = new QHBoxLayout(backdrop);
    row->setContentsMargins(8, 6, 8, 6);
    row->setSpacing(6);
    row->addWidget(magnifier_);
    // Stretch 1 gives the field all the width the symbols leave.
    row->addWidget(field_, 1);
    row->addWidget(clear_);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(10, 4, 10, 6);
    outer->addWidget(backdrop);

    connect(field_, &QLineEdit::textChanged, clear_,
            [this](const QString& text) { clear_->setVisible(!text.isEmpty()); });
    // Clearing the field emits textChanged with empty text, which hides the button again.
    connect(clear_, &QToolButton::clicked, field_, &QLineEdit::clear);
    connect(field_, &QLineEdit::returnPressed, this, &SearchStrip::submitted);
    // No PaletteChange arrives before the first paint, so the symbols are rendered here once.
    updateSymbols();
}

void SearchStrip::changeEvent(QEvent* event) {
    // Tinted pixmaps do not follow the palette by themselves, so they are rendered again with the
    // new colours.
    if (event->type() == QEvent::PaletteChange)
        updateSymbols();
    QWidget::changeEvent(event);
}

void SearchStrip::updateSymbols() {
    magnifier_->setPixmap(Icons::pixmap(QStringLiteral("magnifyingglass"), symbolSize,
                                        SidebarStyle::secondary(palette()), devicePixelRatioF()));
    clear_->setIcon(
        Icons::symbol(QStringLiteral("xmark.circle.fill"), SidebarStyle::tertiary(palette())));
}
