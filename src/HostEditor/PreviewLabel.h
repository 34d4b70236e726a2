// One line of selectable plain text, cut in the middle when it does not fit; the whole
// text shows as its tooltip.
#pragma once

#include <QLabel>

class PreviewLabel : public QLabel {
    Q_OBJECT

public:
    explicit PreviewLabel(QWidget* parent = nullptr);

    void setFullText(const QString& text);
    QString fullText() const { return fullText_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showFitting();

    QString fullText_;
};
