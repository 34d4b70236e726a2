// The row of tabs in the pane's tab bar. Tabs get their preferred width while they fit,
// shrink towards their minimum when they do not, and past that the row scrolls sideways
// (wheel over the strip, or the arrows that show at an end while tabs are hidden beyond it)
// and keeps the current tab in view.
#pragma once

#include <QList>
#include <QWidget>

class QHBoxLayout;
class QToolButton;

class TabStrip : public QWidget {
    Q_OBJECT
public:
    explicit TabStrip(QWidget* parent = nullptr);

    // Adds a tab at the right end; the strip takes it.
    void addItem(QWidget* item);
    // Takes a tab out at once: it is hidden now and deleted later, since it may be running
    // the event handler that asked for this.
    void removeItem(QWidget* item);
    // The tabs, left to right.
    const QList<QWidget*>& items() const { return items_; }
    // Scrolls the tab (one of the strip's, or null for none) into view, and keeps it there
    // when the strip is resized.
    void setCurrent(QWidget* item);

    // How far the row is scrolled, in pixels from its left edge.
    int offset() const { return offset_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void place();
    void scrollTo(int offset);
    int maxOffset() const;
    // The part of the row the strip shows at that offset, beside the arrows it then shows.
    QRect shownArea(int offset) const;
    // Scrolls the least that shows `area` (row coordinates) whole.
    void reveal(const QRect& area);
    void revealCurrent();
    // Reveals the nearest tab hidden, wholly or in part, on the left (-1) or right (+1).
    void revealNext(int direction);

    QWidget* row_;
    QHBoxLayout* rowLayout_;
    QToolButton* scrollLeft_;
    QToolButton* scrollRight_;
    QList<QWidget*> items_;
    QWidget* current_ = nullptr;
    int offset_ = 0;
};
