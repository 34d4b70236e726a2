#include "GlyphCache.h"

#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>
#include <QVarLengthArray>
#include <QtMath>

namespace {

// What keeping one mask costs besides its pixels: the list's and the table's nodes, the key.
constexpr qsizetype entryOverhead = 128;

struct Glyph {
    QRawFont font;
    quint32 index = 0;
    QPointF position; // from the cells' left edge on the baseline, before the placement
};

// A character's glyphs and how they sit in its cells.
struct Shape {
    QVarLengthArray<Glyph, 1> glyphs;
    qreal offset = 0; // moves the glyphs right, to centre them
    qreal scale = 1;  // narrows them across, to fit
    bool clip = false;
};

// The cells a shape is placed in, in logical pixels from the cells' top left.
struct Cells {
    qreal width;
    int height;
    int ascent;
};

void place(Shape& shape, qreal advance, bool ownFont, const Cells& cells) {
    QRectF ink;
    for (const Glyph& glyph : shape.glyphs)
        ink |= glyph.font.boundingRect(glyph.index).translated(glyph.position);
    if (advance <= cells.width + 0.01) {
        shape.offset = (cells.width - advance) / 2;
        // The face's own glyphs that fill their cells keep what the font gives them beyond
        // the cell (an italic's lean); every other glyph stays inside its cells.
        if (ownFont && shape.offset < 0.01)
            return;
    } else if (ink.width() <= cells.width) {
        // A full-width form with little ink (“ · …) keeps its size, centred.
        shape.offset = (cells.width - ink.width()) / 2 - ink.left();
    } else {
        shape.scale = cells.width / ink.width();
        shape.offset = -ink.left() * shape.scale;
    }
    const qreal left = shape.offset + ink.left() * shape.scale;
    const qreal right = shape.offset + ink.right() * shape.scale;
    shape.clip =
        !ink.isEmpty() && (left < -0.01 || right > cells.width + 0.01 ||
                           ink.top() < -cells.ascent || ink.bottom() > cells.height - cells.ascent);
}

Shape shapeOf(const QString& text, const QFont& face, const QRawFont& own, const Cells& cells) {
    Shape shape;
    const bool single = text.size() == 1 || (text.size() == 2 && text.at(0).isHighSurrogate());
    if (single) {
        // The face's own font answers most characters without a text layout.
        const QList<quint32> indexes = own.glyphIndexesForString(text);
        if (indexes.size() == 1 && indexes.first() != 0) {
            shape.glyphs.append({own, indexes.first(), QPointF()});
            place(shape, own.advancesForGlyphIndexes(indexes).first().x(), true, cells);
            return shape;
        }
    }
    // A cluster, or a character from a fallback font: the font Qt's own text drawing picks.
    QTextLayout layout(text, face);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setPosition(QPointF());
    layout.endLayout();
    for (const QGlyphRun& run : layout.glyphRuns()) {
        const QList<quint32> indexes = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < indexes.size(); ++i)
            shape.glyphs.append(
                {run.rawFont(), indexes.at(i), positions.at(i) - QPointF(0, line.ascent())});
    }
    place(shape, line.naturalTextWidth(), false, cells);
    return shape;
}

void drawShape(QPainter& painter, const Shape& shape) {
    for (qsizetype from = 0; from < shape.glyphs.size();) {
        qsizetype to = from;
        QList<quint32> indexes;
        QList<QPointF> positions;
        for (; to < shape.glyphs.size() && shape.glyphs.at(to).font == shape.glyphs.at(from).font;
             ++to) {
            indexes.append(shape.glyphs.at(to).index);
            positions.append(shape.glyphs.at(to).position);
        }
        QGlyphRun run;
        run.setRawFont(shape.glyphs.at(from).font);
        run.setGlyphIndexes(indexes);
        run.setPositions(positions);
        painter.drawGlyphRun(QPointF(), run);
        from = to;
    }
}

// The smallest rectangle of `area` that holds every pixel with any coverage.
QRect inkBounds(const QImage& image, const QRect& area) {
    int left = area.right() + 1;
    int right = -1;
    int top = area.bottom() + 1;
    int bottom = -1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) {
            if (qAlpha(row[x]) == 0)
                continue;
            left = qMin(left, x);
            right = qMax(right, x);
            top = qMin(top, y);
            bottom = y;
        }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

} // namespace

void GlyphCache::setFaces(const QFont (&faces)[4], qreal cellWidth, int cellHeight, int ascent) {
    for (int i = 0; i < 4; ++i) {
        faces_[i] = faces[i];
        ownFonts_[i] = QRawFont::fromFont(faces[i]);
    }
    cellWidth_ = cellWidth;
    cellHeight_ = cellHeight;
    ascent_ = ascent;
    ratio_ = 0;
    clear();
}

void GlyphCache::clear() {
    entries_.clear();
    recent_.clear();
    memoryUsed_ = 0;
}

const GlyphCache::Mask& GlyphCache::mask(char32_t c, const QString& cluster, int face, int cells,
                                         qreal ratio) {
    if (ratio != ratio_) {
        clear();
        ratio_ = ratio;
    }
    // Code points take 21 bits, the face 2, the cells 1; a cluster is keyed by its text.
    const quint64 code = cluster.isEmpty() ? quint64(c & 0x1FFFFF) : 0;
    Key key(cluster, code | quint64(face) << 21 | quint64(cells - 1) << 23);
    if (const auto found = entries_.constFind(key); found != entries_.constEnd()) {
        recent_.splice(recent_.begin(), recent_, found.value());
        return found.value()->mask;
    }
    Mask made = draw(cluster.isEmpty() ? QString::fromUcs4(&c, 1) : cluster, face, cells);
    const qsizetype cost = entryOverhead + qsizetype(made.width) * made.height + cluster.size() * 2;
    while (!recent_.empty() && memoryUsed_ + cost > memoryLimit) {
        const Entry& oldest = recent_.back();
        memoryUsed_ -= entryOverhead + qsizetype(oldest.mask.width) * oldest.mask.height +
                       oldest.key.first.size() * 2;
        entries_.remove(oldest.key);
        recent_.pop_back();
    }
    memoryUsed_ += cost;
    recent_.push_front(Entry{key, std::move(made)});
    entries_.insert(std::move(key), recent_.begin());
    return recent_.front().mask;
}

GlyphCache::Mask GlyphCache::draw(const QString& text, int face, int cells) {
    const Cells area{cells * cellWidth_, cellHeight_, ascent_};
    const Shape shape = shapeOf(text, faces_[face], ownFonts_[face], area);
    if (shape.glyphs.isEmpty())
        return {};
    // Room around the cells for what a font's own glyph may reach beyond them; the cells'
    // top left lands on a whole device pixel, as it does on the screen.
    const int marginX = qCeil(cellWidth_ * ratio_);
    const int marginY = qCeil(cellHeight_ * ratio_ / 2);
    const QRect used(0, 0, qCeil(area.width * ratio_) + 2 * marginX,
                     qCeil(cellHeight_ * ratio_) + 2 * marginY);
    if (canvas_.width() < used.width() || canvas_.height() < used.height() ||
        canvas_.devicePixelRatio() != ratio_) {
        canvas_ =
            QImage(used.size().expandedTo(canvas_.size()), QImage::Format_ARGB32_Premultiplied);
        canvas_.setDevicePixelRatio(ratio_);
    }
    canvas_.fill(Qt::transparent);
    {
        QPainter painter(&canvas_);
        painter.setClipRect(QRectF(QPointF(), QSizeF(used.size()) / ratio_));
        painter.translate(marginX / ratio_, marginY / ratio_);
        if (shape.clip)
            painter.setClipRect(QRectF(0, 0, area.width, cellHeight_), Qt::IntersectClip);
        painter.translate(shape.offset, ascent_);
        painter.scale(shape.scale, 1);
        painter.setPen(Qt::white);
        drawShape(painter, shape);
    }
    const QRect ink = inkBounds(canvas_, used);
    if (ink.isEmpty())
        return {};
    Mask mask{std::make_unique<uchar[]>(size_t(ink.width()) * size_t(ink.height())), ink.width(),
              ink.height(), ink.topLeft() - QPoint(marginX, marginY)};
    for (int y = 0; y < ink.height(); ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(canvas_.constScanLine(ink.top() + y));
        uchar* to = mask.coverage.get() + size_t(y) * size_t(ink.width());
        for (int x = 0; x < ink.width(); ++x)
            to[x] = uchar(qAlpha(from[ink.left() + x]));
    }
    return mask;
}
