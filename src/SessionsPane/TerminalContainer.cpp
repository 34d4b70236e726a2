/*
 * Keeps every child widget sized to the container. Views fill it within the insets, and the one
 * centred widget sits at its size hint in the middle. resizeEvent lays out each widget child
 * again, and a hidden view whose size changed is sent a resize event by hand so it learns the size
 * at once.
 */
#include "SessionsPane/TerminalContainer.h"

#include "SessionsPane/Theme.h"

#include <QCoreApplication>
#include <QResizeEvent>

TerminalContainer::TerminalContainer(QWidget* parent)
    : QWidget(parent) {
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, Theme::background());
    setPalette(background);
}

void TerminalContainer::setCentred(QWidget* widget) {
    centred_ = widget;
    widget->setParent(this);
    layoutChild(widget);
}

void TerminalContainer::addView(QWidget* view) {
    view->hide();
    view->setParent(this);
    layoutChild(view);
}

void TerminalContainer::resizeEvent(QResizeEvent*) {
    for (QObject* child : children()) {
        if (child->isWidgetType())
            layoutChild(static_cast<QWidget*>(child));
    }
}

void TerminalContainer::layoutChild(QWidget* child) {
    if (child == centred_) {
        // Kept at its own sizeHint, not stretched. A 200 by 100 hint in an 800 by 600 container
        // lands at (300,250).
        QRect area({}, child->sizeHint());
        area.moveCenter(rect().center());
        child->setGeometry(area);
    } else {
        const QSize before = child->size();
        child->setGeometry(rect().adjusted(6, 4, 0, -2));
        // A hidden widget hears of its new size only when shown, and the program in a hidden
        // tab must know it now.
        if (isVisible() && !child->isVisible() && child->size() != before) {
            QResizeEvent resized(child->size(), before);
            QCoreApplication::sendEvent(child, &resized);
        }
    }
}
