#include "HostEditor/NoteEdit.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextLayout>

NoteEdit::NoteEdit(QWidget* parent)
    : QPlainTextEdit(parent) {
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &NoteEdit::fitToText);
    fitToText();
}

int NoteEdit::visibleLines() const {
    int lines = 0;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        lines += qMax(1, block.layout()->lineCount());
    return qBound(minimumLines, lines, maximumLines);
}

void NoteEdit::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    // A new width re-wraps the text.
    fitToText();
}

qreal NoteEdit::heightOfLines(int count) const {
    // Measured on the laid-out lines: a fallback font (CJK text) makes lines taller than
    // the field's own font would. Lines still missing are as tall as the last one.
    qreal height = 0;
    qreal lineHeight = fontMetrics().lineSpacing();
    int measured = 0;
    for (QTextBlock block = document()->begin(); block.isValid() && measured < count;
         block = block.next()) {
        const QTextLayout* layout = block.layout();
        for (int i = 0; i < layout->lineCount() && measured < count; ++i, ++measured) {
            lineHeight = layout->lineAt(i).height();
            height += lineHeight;
        }
    }
    return height + (count - measured) * lineHeight;
}

void NoteEdit::fitToText() {
    const QMargins margins = contentsMargins();
    // The margin above and below the text, and one pixel more, without which the
    // plain-text edit counts its last line as cut off and scrolls.
    const qreal textHeight = heightOfLines(visibleLines()) + 2 * document()->documentMargin() + 1;
    setFixedHeight(qCeil(textHeight) + margins.top() + margins.bottom());
}
