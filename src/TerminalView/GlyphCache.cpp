#include "GlyphCache.h"

#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>
#include <QVarLengthArray>
#include <QtMath>

namespace {

// Enough for every character a screen shows at once, in several colours, many times over;
// past it a table starts again, so output that walks through all of Unicode in every colour
// cannot grow it without end.
constexpr qsizetype tableLimit = 8192;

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

Shape shapeOf(const QString& text, const QFont& face, const Cells& cells) {
    Shape shape;
    const bool single = text.size() == 1 || (text.size() == 2 && text.at(0).isHighSurrogate());
    if (single) {
        // The face's own font answers most characters without a text layout.
        const QRawFont own = QRawFont::fromFont(face);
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

// The smallest rectangle that holds every pixel with any coverage.
QRect inkBounds(const QImage& image) {
    int left = image.width();
    int right = -1;
    int top = image.height();
    int bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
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

GlyphCache::Picture colored(const GlyphCache::Picture& mask, QRgb color) {
    if (mask.image.isNull())
        return {};
    GlyphCache::Picture picture{QImage(mask.image.size(), QImage::Format_ARGB32_Premultiplied),
                                mask.offset};
    picture.image.setDevicePixelRatio(mask.image.devicePixelRatio());
    for (int y = 0; y < mask.image.height(); ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(mask.image.constScanLine(y));
        auto* to = reinterpret_cast<QRgb*>(picture.image.scanLine(y));
        for (int x = 0; x < mask.image.width(); ++x) {
            const int alpha = qAlpha(from[x]);
            to[x] = qRgba(qRed(color) * alpha / 255, qGreen(color) * alpha / 255,
                          qBlue(color) * alpha / 255, alpha);
        }
    }
    return picture;
}

template <typename Key, typename Make>
const GlyphCache::Picture& cached(QHash<Key, GlyphCache::Picture>& table, const Key& key,
                                  Make make) {
    const auto found = table.constFind(key);
    if (found != table.constEnd())
        return found.value();
    if (table.size() >= tableLimit)
        table.clear();
    return table.insert(key, make()).value();
}

} // namespace

void GlyphCache::setFaces(const QFont (&faces)[4], qreal cellWidth, int cellHeight, int ascent) {
    std::copy(std::begin(faces), std::end(faces), std::begin(faces_));
    cellWidth_ = cellWidth;
    cellHeight_ = cellHeight;
    ascent_ = ascent;
    ratio_ = 0;
}

const GlyphCache::Picture& GlyphCache::picture(char32_t c, const QString& cluster, int face,
                                               int cells, QRgb color, qreal ratio) {
    if (ratio != ratio_) {
        masks_.clear();
        pictures_.clear();
        clusterMasks_.clear();
        clusterPictures_.clear();
        ratio_ = ratio;
    }
    // Code points take 21 bits, the face 2, the cells 1, the colour 24; a cluster is keyed
    // by its text.
    const quint64 code = cluster.isEmpty() ? quint64(c & 0x1FFFFF) : 0;
    const quint64 shapeKey = code | quint64(face) << 21 | quint64(cells - 1) << 23;
    const quint64 key = shapeKey | quint64(color & 0xFFFFFF) << 24;
    if (cluster.isEmpty()) {
        return cached(pictures_, key, [&] {
            return colored(cached(masks_, shapeKey,
                                  [&] { return mask(QString::fromUcs4(&c, 1), face, cells); }),
                           color);
        });
    }
    return cached(clusterPictures_, std::pair(cluster, key), [&] {
        return colored(cached(clusterMasks_, std::pair(cluster, shapeKey),
                              [&] { return mask(cluster, face, cells); }),
                       color);
    });
}

GlyphCache::Picture GlyphCache::mask(const QString& text, int face, int cells) const {
    const Cells area{cells * cellWidth_, cellHeight_, ascent_};
    const Shape shape = shapeOf(text, faces_[face], area);
    if (shape.glyphs.isEmpty())
        return {};
    // Room around the cells for what a font's own glyph may reach beyond them; the cells'
    // top left lands on a whole device pixel, as it does on the screen.
    const int marginX = qCeil(cellWidth_ * ratio_);
    const int marginY = qCeil(cellHeight_ * ratio_ / 2);
    QImage canvas(qCeil(area.width * ratio_) + 2 * marginX,
                  qCeil(cellHeight_ * ratio_) + 2 * marginY, QImage::Format_ARGB32_Premultiplied);
    canvas.setDevicePixelRatio(ratio_);
    canvas.fill(Qt::transparent);
    {
        QPainter painter(&canvas);
        painter.translate(marginX / ratio_, marginY / ratio_);
        if (shape.clip)
            painter.setClipRect(QRectF(0, 0, area.width, cellHeight_));
        painter.translate(shape.offset, ascent_);
        painter.scale(shape.scale, 1);
        painter.setPen(Qt::white);
        drawShape(painter, shape);
    }
    const QRect ink = inkBounds(canvas);
    if (ink.isEmpty())
        return {};
    Picture picture{canvas.copy(ink), ink.topLeft() - QPoint(marginX, marginY)};
    picture.image.setDevicePixelRatio(ratio_);
    return picture;
}
