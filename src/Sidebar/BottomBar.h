// The strip below the host list: add a host, read the ssh configuration again, and the
// number of entries in the whole store.
#pragma once

#include <QWidget>

class QFrame;
class QLabel;
class QToolButton;

class BottomBar : public QWidget {
    Q_OBJECT
public:
    explicit BottomBar(QWidget* parent = nullptr);

    // Saved hosts plus configuration aliases.
    void setCount(qsizetype count);

Q_SIGNALS:
    void addRequested();
    void reloadRequested();

protected:
    void changeEvent(QEvent* event) override;

private:
    void updateColors();

    QFrame* divider_;
    QToolButton* add_;
    QToolButton* reload_;
    QLabel* count_;
};
