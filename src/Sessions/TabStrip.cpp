#include "Sessions/TabStrip.h"

#include <QHBoxLayout>
#include <QWheelEvent>
#include <algorithm>

TabStrip::TabStrip(QWidget* parent)
    : QWidget(parent)
    , row_(new QWidget(this)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    rowLayout_ = new QHBoxLayout(row_);
    rowLayout_->setContentsMargins(0, 0, 0, 0);
    rowLayout_->setSpacing(0);
}

void TabStrip::addItem(QWidget* item) {
    items_.append(item);
    rowLayout_->addWidget(item);
    item->show();
    updateGeometry();
    place();
}

void TabStrip::removeItem(QWidget* item) {
    if (!items_.removeOne(item))
        return;
    if (current_ == item)
        current_ = nullptr;
    rowLayout_->removeWidget(item);
    item->hide();
    item->deleteLater();
    updateGeometry();
    place();
    keepCurrentVisible();
}

void TabStrip::setCurrent(QWidget* item) {
    current_ = item;
    keepCurrentVisible();
}

QSize TabStrip::sizeHint() const {
    return {rowLayout_->sizeHint().width(), 0};
}

// The strip may become as narrow as its bar needs; the row scrolls inside it.
QSize TabStrip::minimumSizeHint() const {
    return {0, 0};
}

void TabStrip::resizeEvent(QResizeEvent*) {
    place();
    keepCurrentVisible();
}

void TabStrip::wheelEvent(QWheelEvent* event) {
    const QPoint delta = event->angleDelta();
    const int steps = delta.x() != 0 ? delta.x() : delta.y();
    if (steps == 0) {
        event->ignore();
        return;
    }
    offset_ -= steps / 2;
    place();
    event->accept();
}

void TabStrip::place() {
    // Wider than needed leaves the tabs at their preferred width; narrower than their
    // minimums makes the row scroll.
    const int rowWidth =
        std::clamp(width(), rowLayout_->minimumSize().width(),
                   std::max(rowLayout_->minimumSize().width(), rowLayout_->sizeHint().width()));
    offset_ = std::clamp(offset_, 0, std::max(0, rowWidth - width()));
    row_->setGeometry(-offset_, 0, rowWidth, height());
    // Laid out now, not at the next show or event-loop turn, so the tabs' places are known.
    rowLayout_->setGeometry(row_->rect());
}

void TabStrip::keepCurrentVisible() {
    if (!current_)
        return;
    const QRect tab = current_->geometry();
    int offset = offset_;
    if (tab.right() + 1 > offset + width())
        offset = tab.right() + 1 - width();
    if (tab.left() < offset)
        offset = tab.left();
    if (offset == offset_)
        return;
    offset_ = offset;
    row_->move(-offset_, 0);
}
