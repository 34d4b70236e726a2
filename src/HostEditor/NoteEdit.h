// The note field: plain text that grows with its lines, from two to four lines tall,
// scrolling beyond that.
#pragma once

#include <QPlainTextEdit>

class NoteEdit : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit NoteEdit(QWidget* parent = nullptr);

    static constexpr int minimumLines = 2;
    static constexpr int maximumLines = 4;

    // The lines the field is tall at the moment.
    int visibleLines() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitToText();
    qreal heightOfLines(int count) const;
};
