/*
 * Shows a command as one selectable line in the system fixed-width font and the placeholder
 * colour. setFullText keeps the whole text and sets it as the tooltip. showFitting runs again on
 * every resize: it flattens line breaks and elides the middle to the current width.
 */
#include "HostEditor/PreviewLabel.h"

#include <QFontDatabase>

PreviewLabel::PreviewLabel(QWidget* parent)
    : QLabel(parent) {
    // Host texts are the user's: never read as markup.
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The ignored horizontal policy lets the layout shrink the label below its text's width, so
    // elision sets what shows, not the text's length.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(11);
    setFont(mono);
    QPalette secondary = palette();
    secondary.setColor(QPalette::WindowText, secondary.color(QPalette::PlaceholderText));
    setPalette(secondary);
}

void PreviewLabel::setFullText(const QString& text) {
    // An unchanged text skips the tooltip reset and the re-elide, which the editor would otherwise
    // repeat on every keystroke.
    if (text == fullText_)
        return;
    fullText_ = text;
    setToolTip(text);
    showFitting();
}

void PreviewLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    showFitting();
}

void PreviewLabel::showFitting() {
    // A quoted line break would otherwise open a second line.
    QString line = fullText_;
    for (QChar& c : line) {
        if (c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' || c == QChar(0x85) ||
            c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = u' ';
    }
    // Example: a command wider than the label keeps its start and its end, with an ellipsis
    // between them.
    setText(fontMetrics().elidedText(line, Qt::ElideMiddle, contentsRect().width()));
}
