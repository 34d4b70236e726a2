// The strip above the host list: a rounded search field with a magnifier, and a clear button
// that exists only while there is text.
#pragma once

#include <QWidget>

class QLabel;
class QToolButton;
class SearchField;

class SearchStrip : public QWidget {
    Q_OBJECT
public:
    explicit SearchStrip(QWidget* parent = nullptr);

    SearchField* field() const { return field_; }

Q_SIGNALS:
    // Return or Enter pressed in the field.
    void submitted();

protected:
    void changeEvent(QEvent* event) override;

private:
    void updateSymbols();

    QLabel* magnifier_;
    SearchField* field_;
    QToolButton* clear_;
};
