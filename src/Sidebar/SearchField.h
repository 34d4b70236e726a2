// The search field's text box. Its placeholder shows whole: in a smaller font when the
// field's own is too wide for the room (down to the caption size, cut at its end below
// that).
#pragma once

#include <QLineEdit>

class SearchField : public QLineEdit {
    Q_OBJECT
public:
    explicit SearchField(QWidget* parent = nullptr);

    // The font and the room the placeholder is drawn in at the present size.
    QFont hintFont() const;
    QRect hintRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    bool composing_ = false;
};
