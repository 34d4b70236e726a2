// The row of tabs in the pane's tab bar. Tabs get their preferred width while they fit,
// shrink towards their minimum when they do not, and past that the row scrolls sideways
// (wheel over the strip, or the arrows that show at an end while tabs are hidden beyond it)
// and keeps the current tab in view.
#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class QHBoxLayout;
class QToolButton;

class TabStrip : public QWidget {
    Q_OBJECT
public:
    explicit TabStrip(QWidget* parent = nullptr);

    // Replaces the tabs, left to right, and scrolls `current` (one of them, or null) into
    // view. The strip takes the new items; the old ones are hidden at once and deleted
    // later, since one of them may be running the event handler that asked for this.
    void setItems(const QList<QWidget*>& items, QWidget* current);
    const QList<QWidget*>& items() const { return items_; }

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
    // Reveals the nearest tab hidden, wholly or in part, on the left (-1) or right (+1).
    void revealNext(int direction);

    QWidget* row_;
    QHBoxLayout* rowLayout_;
    QToolButton* scrollLeft_;
    QToolButton* scrollRight_;
    QList<QWidget*> items_;
    QPointer<QWidget> current_;
    int offset_ = 0;
};
