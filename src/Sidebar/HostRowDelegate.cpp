/*
 * Paints the two kinds of row that the model's KindRole tells apart. A section header is a
 * demi-bold label in the secondary colour. A host or config row is the style's item panel, then a
 * tinted symbol and two elided lines: the title and the SubtitleRole address line. sizeHint caches
 * one height for all non-header rows and one for each header text, and a new option font discards
 * both. Symbol pixmaps from Icons::pixmap are cached by name, tint and device pixel ratio, so
 * repainting reuses them instead of rendering them again.
 */
#include "Sidebar/HostRowDelegate.h"

#include "AppShell/Icons.h"
#include "Sidebar/HostListModel.h"
#include "Sidebar/SidebarStyle.h"

#include <QApplication>
#include <QPainter>
#include <algorithm>

namespace {

// sizeHint and both paint paths use the same paddings, so painted content fits the measured
// height.
constexpr int sideMargin = 10;
constexpr int verticalPadding = 2;
constexpr int symbolWidth = 16;
constexpr int symbolSpacing = 8;
constexpr int lineSpacing = 1;
constexpr int headerTopPadding = 8;
constexpr int headerBottomPadding = 2;

// The interface font itself, as a label of the window has it: a caption's smaller size is
// hard to read at the interface's own small sizes.
QFont headerFont(const QFont& base) {
    QFont font = base;
    font.setWeight(QFont::DemiBold);
    return font;
}

// KindRole carries the Kind as an int; this converts it back.
HostListModel::Kind kindOf(const QModelIndex& index) {
    return HostListModel::Kind(index.data(HostListModel::KindRole).toInt());
}

// The list's own colour group. Headers are not items, so the view hands them the disabled
// group; as labels of the list they take its colours all the same.
QPalette::ColorGroup listColorGroup(const QStyleOptionViewItem& option) {
    if (option.widget && !option.widget->isEnabled())
        return QPalette::Disabled;
    // Rows in an inactive window take the Inactive group, as items of the list do.
    return option.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive;
}

} // namespace

QSize HostRowDelegate::sizeHint(const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    // rowHeight_ starts at -1, so the first call measures; a font change also drops the header
    // heights measured with the old font.
    if (rowHeight_ < 0 || option.font != measuredFont_) {
        measuredFont_ = option.font;
        const QFontMetrics title(option.font);
        const QFontMetrics caption(SidebarStyle::caption(option.font));
        // For example, a title line of 17 and a caption line of 14 give 2 + 17 + 1 + 14 + 2 = 36.
        rowHeight_ =
            verticalPadding + title.height() + lineSpacing + caption.height() + verticalPadding;
        headerHeights_.clear();
    }
    // Every non-header row gets the same height whatever its text.
    if (kindOf(index) != HostListModel::Kind::Header)
        return {0, rowHeight_};
    // Measured as a label measures its line: a fallback font (Chinese in a Latin interface
    // font) may need a taller line than the font's own. Headers are few, so each text is
    // measured once.
    const QString text = index.data(Qt::DisplayRole).toString();
    auto height = headerHeights_.constFind(text);
    if (height == headerHeights_.cend()) {
        const QFontMetrics header(headerFont(option.font));
        // The 65536-square rect keeps the measurement from being clipped. Taking the maximum stops
        // short text from shrinking the line below the font's height, so a 17-pixel line gives 8 +
        // 17 + 2 = 27.
        const int line = std::max(
            header.height(),
            header.boundingRect(QRect(0, 0, 1 << 16, 1 << 16), Qt::TextSingleLine, text).height());
        // insert returns an iterator to the new entry, so the return below reads either case
        // alike.
        height = headerHeights_.insert(text, headerTopPadding + line + headerBottomPadding);
    }
    return {0, *height};
}

void HostRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
    if (kindOf(index) == HostListModel::Kind::Header)
        paintHeader(painter, option, index.data(Qt::DisplayRole).toString());
    else
        paintRow(painter, option, index);
}

void HostRowDelegate::paintHeader(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QString& text) const {
    // save and restore keep this font and pen from leaking into the next item the view paints.
    painter->save();
    const QFont font = headerFont(option.font);
    painter->setFont(font);
    QPalette palette = option.palette;
    // The view passes headers the disabled group, and here it is replaced by the list's own.
    palette.setCurrentColorGroup(listColorGroup(option));
    painter->setPen(SidebarStyle::secondary(palette));
    const QRect area =
        option.rect.adjusted(sideMargin, headerTopPadding, -sideMargin, -headerBottomPadding);
    painter->drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(font).elidedText(text, Qt::ElideRight, area.width()));
    painter->restore();
}

void HostRowDelegate::paintRow(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    // initStyleOption supplies the selection and hover state. Text and icon are cleared so the
    // style draws only the panel and highlight, and the delegate draws the content itself.
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    background.text.clear();
    background.icon = {};
    const QWidget* widget = option.widget;
    // Without a widget the application style draws the panel.
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &background, painter, widget);

    const bool selected = option.state & QStyle::State_Selected;
    const QPalette::ColorGroup group = listColorGroup(option);
    QColor text =
        option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);
    QColor dim = SidebarStyle::secondary(option.palette);
    // The secondary colour can be hard to read on the highlight, so selected rows dim the
    // highlighted text colour to 75% opacity.
    if (selected) {
        dim = text;
        dim.setAlphaF(0.75f);
    }

    painter->save();
    const QRect area =
        option.rect.adjusted(sideMargin, verticalPadding, -sideMargin, -verticalPadding);
    // Rendering at the device's ratio keeps the symbol sharp on high-density screens; with no
    // device the ratio is 1.0.
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const QPixmap icon = symbol(index.data(HostListModel::IconNameRole).toString(), dim, ratio);
    // A null pixmap is skipped, and the text keeps its place after the empty symbol column.
    if (!icon.isNull()) {
        const QSize size = icon.deviceIndependentSize().toSize();
        // Centres the pixmap in the 16-pixel symbol column: a 14-pixel pixmap starts 1 pixel in.
        painter->drawPixmap(area.left() + (symbolWidth - size.width()) / 2,
                            area.top() + (area.height() - size.height()) / 2, icon);
    }

    const int textLeft = area.left() + symbolWidth + symbolSpacing;
    // The zero floor keeps a very narrow row from passing a negative width to elidedText.
    const int textWidth = qMax(0, area.right() - textLeft);
    const QFontMetrics titleMetrics(option.font);
    const QFont captionFont = SidebarStyle::caption(option.font);
    const QFontMetrics captionMetrics(captionFont);
    const int blockHeight = titleMetrics.height() + lineSpacing + captionMetrics.height();
    // Centres the two-line block in the row. In a 36-pixel row the area is 32, a block of 17 + 1 +
    // 14 = 32 fills it, and top equals area.top().
    const int top = area.top() + (area.height() - blockHeight) / 2;

    painter->setFont(option.font);
    painter->setPen(text);
    painter->drawText(
        QRect(textLeft, top, textWidth, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
        titleMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, textWidth));
    painter->setFont(captionFont);
    painter->setPen(dim);
    painter->drawText(QRect(textLeft, top + titleMetrics.height() + lineSpacing, textWidth,
                            captionMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      captionMetrics.elidedText(index.data(HostListModel::SubtitleRole).toString(),
                                                Qt::ElideRight, textWidth));
    painter->restore();
}

QPixmap HostRowDelegate::symbol(const QString& name, const QColor& tint,
                                qreal devicePixelRatio) const {
    // The tint includes alpha, so a selected row's dimmed tint and each screen ratio get their own
    // entry.
    const QString key =
        name + u'|' + tint.name(QColor::HexArgb) + u'|' + QString::number(devicePixelRatio);
    auto cached = symbols_.constFind(key);
    if (cached == symbols_.cend())
        cached = symbols_.insert(key, Icons::pixmap(name, 14, tint, devicePixelRatio));
    return *cached;
}
