#include "GlyphCache.h"

#include <QGlyphRun>
#include <QTextLayout>

namespace {

// Enough for every character a screen shows at once many times over; past it the table
// starts again, so output that walks through all of Unicode cannot grow it without end.
constexpr qsizetype tableLimit = 16384;

} // namespace

void GlyphCache::setFaces(const QFont (&faces)[4], qreal cellWidth, int cellHeight, int ascent) {
    for (int i = 0; i < 4; ++i) {
        faces_[i] = faces[i];
        ownFonts_[i] = QRawFont::fromFont(faces[i]);
        for (auto& table : clusters_[i])
            table.clear();
    }
    cellWidth_ = cellWidth;
    cellHeight_ = cellHeight;
    ascent_ = ascent;
    fonts_.clear();
    characters_.clear();
    std::fill(&asciiKnown_[0][0], &asciiKnown_[0][0] + 4 * 128, false);
}

const GlyphCache::Shape& GlyphCache::shape(char32_t c, int face, int cells) {
    if (c < 128 && cells == 1) {
        if (!asciiKnown_[face][c]) {
            ascii_[face][c] = resolve(QString(QChar(char16_t(c))), face, 1);
            asciiKnown_[face][c] = true;
        }
        return ascii_[face][c];
    }
    const quint64 key = quint64(c) | quint64(face) << 32 | quint64(cells) << 40;
    const auto found = characters_.constFind(key);
    if (found != characters_.constEnd())
        return found.value();
    if (characters_.size() >= tableLimit)
        characters_.clear();
    return characters_.insert(key, resolve(QString::fromUcs4(&c, 1), face, cells)).value();
}

const GlyphCache::Shape& GlyphCache::shape(const QString& cluster, int face, int cells) {
    QHash<QString, Shape>& table = clusters_[face][cells - 1];
    const auto found = table.constFind(cluster);
    if (found != table.constEnd())
        return found.value();
    if (table.size() >= tableLimit)
        table.clear();
    return table.insert(cluster, resolve(cluster, face, cells)).value();
}

GlyphCache::Shape GlyphCache::resolve(const QString& text, int face, int cells) {
    const QRawFont& own = ownFonts_[face];
    const bool single = text.size() == 1 || (text.size() == 2 && text.at(0).isHighSurrogate());
    if (single) {
        // The face's own font answers most characters without a text layout.
        const QList<quint32> indexes = own.glyphIndexesForString(text);
        if (indexes.size() == 1 && indexes.first() != 0) {
            Shape shape;
            shape.glyphs.append({fontIndex(own), indexes.first(), QPointF()});
            place(shape, own.advancesForGlyphIndexes(indexes).first().x(), true, cells);
            return shape;
        }
    }
    // A cluster, or a character from a fallback font: the font Qt's own text drawing picks.
    QTextLayout layout(text, faces_[face]);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setPosition(QPointF());
    layout.endLayout();
    Shape shape;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        const int font = fontIndex(run.rawFont());
        const QList<quint32> indexes = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < indexes.size(); ++i)
            shape.glyphs.append({font, indexes.at(i), positions.at(i) - QPointF(0, line.ascent())});
    }
    place(shape, line.naturalTextWidth(), false, cells);
    return shape;
}

int GlyphCache::fontIndex(const QRawFont& font) {
    for (size_t i = 0; i < fonts_.size(); ++i)
        if (fonts_[i] == font)
            return int(i);
    fonts_.push_back(font);
    return int(fonts_.size() - 1);
}

void GlyphCache::place(Shape& shape, qreal advance, bool ownFont, int cells) const {
    const qreal span = cells * cellWidth_;
    QRectF ink;
    for (const Glyph& glyph : shape.glyphs)
        ink |= fonts_[size_t(glyph.font)].boundingRect(glyph.index).translated(glyph.position);
    if (advance <= span + 0.01) {
        shape.offset = (span - advance) / 2;
        // The face's own glyphs that fill their cells keep what the font gives them beyond
        // the cell (an italic's lean); every other glyph stays inside its cells.
        if (ownFont && shape.offset < 0.01)
            return;
    } else if (ink.width() <= span) {
        // A full-width form with little ink (“ · …) keeps its size, centred.
        shape.offset = (span - ink.width()) / 2 - ink.left();
    } else {
        shape.scale = span / ink.width();
        shape.offset = -ink.left() * shape.scale;
    }
    const qreal left = shape.offset + ink.left() * shape.scale;
    const qreal right = shape.offset + ink.right() * shape.scale;
    shape.clip = !ink.isEmpty() && (left < -0.01 || right > span + 0.01 || ink.top() < -ascent_ ||
                                    ink.bottom() > cellHeight_ - ascent_);
}
