// The area under the tab bar: the terminal background, every open session's view laid out
// 4 below the top, 6 from the left and 2 above the bottom, and one widget kept centred
// (the empty state). Hidden views follow the container's size too.
#pragma once

#include <QWidget>

class TerminalContainer : public QWidget {
    Q_OBJECT
public:
    explicit TerminalContainer(QWidget* parent = nullptr);

    // The centred widget becomes a child.
    void setCentred(QWidget* widget);
    // The view becomes a hidden child, laid out at once.
    void addView(QWidget* view);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutChild(QWidget* child);

    QWidget* centred_ = nullptr;
};
