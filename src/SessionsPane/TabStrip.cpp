/*
 * Lays the tabs out in an inner row widget that may be wider than the strip, and scrolls by moving
 * that row left by offset_. place sizes the row and lays it out at once. scrollTo clamps offset_,
 * moves the row and shows each end's arrow only while tabs lie beyond that end. reveal and
 * revealNext work from shownArea, the part of the row not covered by a visible arrow, and scroll
 * just far enough. Every change of tabs or size re-runs place, and removal, resizing and
 * setCurrent then call revealCurrent.
 */
#include "SessionsPane/TabStrip.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QWheelEvent>
#include <algorithm>

namespace {

// The width of each arrow, which is also the room reveal keeps clear beside a tab next to a shown
// arrow.
constexpr int ArrowWidth = 16;

QToolButton* makeArrow(Qt::ArrowType direction, const QString& name, QWidget* parent) {
    auto* arrow = new QToolButton(parent);
    arrow->setObjectName(name);
    arrow->setArrowType(direction);
    arrow->setAutoRaise(true);
    arrow->setFocusPolicy(Qt::NoFocus);
    // Opaque, so the tabs scrolled beneath it do not show through; tinted like the bar's
    // other symbols.
    arrow->setBackgroundRole(QPalette::Window);
    arrow->setAutoFillBackground(true);
    QPalette tint = arrow->palette();
    tint.setColor(QPalette::ButtonText, tint.color(QPalette::PlaceholderText));
    arrow->setPalette(tint);
    // Starts hidden; scrollTo decides each arrow's visibility from then on.
    arrow->hide();
    return arrow;
}

} // namespace

// The arrows are children of the strip, not of row_, so they stay in place while the row moves
// beneath them.
TabStrip::TabStrip(QWidget* parent)
    : QWidget(parent)
    , row_(new QWidget(this))
    , scrollLeft_(makeArrow(Qt::LeftArrow, QStringLiteral("scrollTabsLeft"), this))
    , scrollRight_(makeArrow(Qt::RightArrow, QStringLiteral("scrollTabsRight"), this)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    rowLayout_ = new QHBoxLayout(row_);
    rowLayout_->setContentsMargins(0, 0, 0, 0);
    rowLayout_->setSpacing(0);
    // -1 and +1 choose which side revealNext searches.
    connect(scrollLeft_, &QToolButton::clicked, this, [this] { revealNext(-1); });
    connect(scrollRight_, &QToolButton::clicked, this, [this] { revealNext(1); });
}

void TabStrip::addItem(QWidget* item) {
    items_.append(item);
    rowLayout_->addWidget(item);
    item->show();
    // updateGeometry tells the parent layout that sizeHint changed. place then lays out at once,
    // so the new tab already has a geometry.
    updateGeometry();
    place();
}

void TabStrip::removeItem(QWidget* item) {
    // An item that is not in the strip is left alone and not deleted.
    if (!items_.removeOne(item))
        return;
    // Cleared first, so the revealCurrent below never reads the geometry of a widget that is about
    // to be deleted.
    if (current_ == item)
        current_ = nullptr;
    rowLayout_->removeWidget(item);
    item->hide();
    item->deleteLater();
    updateGeometry();
    place();
    revealCurrent();
}

void TabStrip::setCurrent(QWidget* item) {
    current_ = item;
    revealCurrent();
}

QSize TabStrip::sizeHint() const {
    // The width all tabs want at preferred size; the strip asks for no height of its own.
    return {rowLayout_->sizeHint().width(), 0};
}

// The strip may become as narrow as its bar needs; the row scrolls inside it.
QSize TabStrip::minimumSizeHint() const {
    return {0, 0};
}

void TabStrip::resizeEvent(QResizeEvent*) {
    place();
    revealCurrent();
}

void TabStrip::wheelEvent(QWheelEvent* event) {
    const QPoint delta = event->angleDelta();
    // A horizontal delta wins over a vertical one. Half the angle delta becomes pixels, so one
    // notch of +120 scrolls 60 px towards the left end.
    const int steps = delta.x() != 0 ? delta.x() : delta.y();
    if (steps == 0) {
        // A wheel event with no delta is ignored, so it can go on to the parent.
        event->ignore();
        return;
    }
    scrollTo(offset_ - steps / 2);
    event->accept();
}

void TabStrip::place() {
    // Wider than needed leaves the tabs at their preferred width; narrower than their
    // minimums makes the row scroll.
    const int rowWidth =
        std::clamp(width(), rowLayout_->minimumSize().width(),
                   std::max(rowLayout_->minimumSize().width(), rowLayout_->sizeHint().width()));
    // Example: tabs with a minimum total of 270 and a preferred total of 600. A 400 px strip gets
    // a 400 px row of shrunken tabs, a 200 px strip gets a 270 px row that scrolls by up to 70,
    // and a 700 px strip gets a 600 px row. The inner max keeps clamp's low bound at or below its
    // high bound.
    row_->setGeometry(-offset_, 0, rowWidth, height());
    // Laid out now, not at the next show or event-loop turn, so the tabs' places are known.
    rowLayout_->setGeometry(row_->rect());
    // Re-clamps offset_ against the new row width and places the arrows for the new size.
    scrollTo(offset_);
}

int TabStrip::maxOffset() const {
    return std::max(0, row_->width() - width());
}

void TabStrip::scrollTo(int offset) {
    offset_ = std::clamp(offset, 0, maxOffset());
    row_->move(-offset_, 0);
    scrollLeft_->setGeometry(0, 0, ArrowWidth, height());
    scrollRight_->setGeometry(width() - ArrowWidth, 0, ArrowWidth, height());
    scrollLeft_->setVisible(offset_ > 0);
    scrollRight_->setVisible(offset_ < maxOffset());
    // Raising keeps both arrows stacked above the row.
    scrollLeft_->raise();
    scrollRight_->raise();
}

QRect TabStrip::shownArea(int offset) const {
    // Example: at offset 50 with a maxOffset of 100 in a 300 px strip, both arrows show, and the
    // shown span starts at 66 and is 268 wide.
    const int left = offset > 0 ? ArrowWidth : 0;
    const int right = offset < maxOffset() ? ArrowWidth : 0;
    return QRect(offset + left, 0, std::max(0, width() - left - right), height());
}

void TabStrip::reveal(const QRect& area) {
    // Example: a tab spanning 400 to 499 in a 300 px strip scrolls to 500 - 300 + 16 = 216, so it
    // ends just before the right arrow. scrollTo's clamp stops at the ends.
    const QRect shown = shownArea(offset_);
    // Scrolled up to an end, the arrow of that end goes away and its room is the row's.
    if (area.left() < shown.left())
        scrollTo(area.left() - ArrowWidth);
    else if (area.right() > shown.right())
        scrollTo(area.right() + 1 - width() + ArrowWidth);
}

// The tab's geometry is in row_ coordinates, the same ones that shownArea uses.
void TabStrip::revealCurrent() {
    if (current_)
        reveal(current_->geometry());
}

// Going left, it searches from the right end for the first tab starting before the shown span,
// which is the nearest hidden one. Going right, it searches from the left end for the first tab
// ending past the span. If none is hidden that way, nothing moves.
void TabStrip::revealNext(int direction) {
    const QRect shown = shownArea(offset_);
    if (direction < 0) {
        const auto hidden = std::find_if(items_.rbegin(), items_.rend(), [&](QWidget* item) {
            return item->geometry().left() < shown.left();
        });
        if (hidden != items_.rend())
            reveal((*hidden)->geometry());
    } else {
        const auto hidden = std::find_if(items_.begin(), items_.end(), [&](QWidget* item) {
            return item->geometry().right() > shown.right();
        });
        if (hidden != items_.end())
            reveal((*hidden)->geometry());
    }
}
