// Paints the host list's rows (symbol, title, address line) and its section headers.
#pragma once

#include <QHash>
#include <QPixmap>
#include <QStyledItemDelegate>

class HostRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    // A host row's depends on the font only, so laying out thousands of rows stays cheap; a
    // header's on its text as well.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    void paintHeader(QPainter* painter, const QStyleOptionViewItem& option,
                     const QString& text) const;
    void paintRow(QPainter* painter, const QStyleOptionViewItem& option,
                  const QModelIndex& index) const;
    QPixmap symbol(const QString& name, const QColor& tint, qreal devicePixelRatio) const;

    mutable QHash<QString, QPixmap> symbols_;
    // Row and header heights for the font they were measured with; headers by their text.
    mutable QFont measuredFont_;
    mutable int rowHeight_ = -1;
    mutable QHash<QString, int> headerHeights_;
};
