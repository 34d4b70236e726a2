#include "Sidebar/SearchField.h"

#include "Sidebar/SidebarStyle.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QPainter>
#include <QStyleOptionFrame>

namespace {

// QLineEdit insets its text by two pixels on either side of the style's contents area.
constexpr int lineEditInset = 2;

QFont smaller(QFont font) {
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() - 0.5);
    else
        font.setPixelSize(font.pixelSize() - 1);
    return font;
}

qreal sizeOf(const QFont& font) {
    return font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize();
}

} // namespace

SearchField::SearchField(QWidget* parent)
    : QLineEdit(parent) {
    // QLineEdit's own placeholder would be cut at the field's font: it is blanked, and
    // paintEvent() draws it instead.
    QPalette blank = palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        blank.setColor(group, QPalette::PlaceholderText, Qt::transparent);
    setPalette(blank);
}

QFont SearchField::hintFont() const {
    const qreal room = hintRect().width();
    const qreal floor = sizeOf(SidebarStyle::caption(font()));
    QFont hint = font();
    while (QFontMetricsF(hint).horizontalAdvance(placeholderText()) > room &&
           sizeOf(smaller(hint)) >= floor)
        hint = smaller(hint);
    return hint;
}

QRect SearchField::hintRect() const {
    QStyleOptionFrame option;
    initStyleOption(&option);
    return style()
        ->subElementRect(QStyle::SE_LineEditContents, &option, this)
        .marginsRemoved(textMargins())
        .adjusted(lineEditInset, 0, -lineEditInset, 0);
}

void SearchField::paintEvent(QPaintEvent* event) {
    QLineEdit::paintEvent(event);
    if (!text().isEmpty() || composing_ || placeholderText().isEmpty())
        return;
    // The colour Qt gives placeholders, from the surroundings: the field's own is blank.
    const QPalette& surroundings =
        parentWidget() ? parentWidget()->palette() : QApplication::palette(this);
    QPainter painter(this);
    const QFont font = hintFont();
    painter.setFont(font);
    painter.setPen(surroundings.color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                      QPalette::PlaceholderText));
    const QRect room = hintRect();
    painter.drawText(
        QRectF(room), Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetricsF(font).elidedText(placeholderText(), Qt::ElideRight, room.width()));
}

void SearchField::inputMethodEvent(QInputMethodEvent* event) {
    // Text being composed shows where the placeholder stands.
    composing_ = !event->preeditString().isEmpty();
    QLineEdit::inputMethodEvent(event);
}
