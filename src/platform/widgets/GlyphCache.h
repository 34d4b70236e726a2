// The glyphs that draw the terminal's characters, looked up once per character and face.
//
// A glyph comes from the face's own font or, where that lacks the character, from the font
// Qt falls back to (under a Chinese locale usually a CJK font, whose forms of “ … — · ← are
// full width). Each is placed in the cells the terminal gave its character: one for a narrow
// character, two for a wide one. A glyph narrower than its cells is centred in them, a wider
// one is scaled down across, and one whose ink would still leave them is clipped to them.
#pragma once

#include <QFont>
#include <QHash>
#include <QPointF>
#include <QRawFont>
#include <QString>
#include <QVarLengthArray>
#include <vector>

class GlyphCache {
public:
    struct Glyph {
        int font = -1; // index for font(); -1 for nothing to draw
        quint32 index = 0;
        QPointF position; // from the cells' left edge on the baseline, before the placement
    };
    struct Shape {
        QVarLengthArray<Glyph, 1> glyphs;
        qreal offset = 0; // moves the glyphs right, to centre them
        qreal scale = 1;  // narrows them across, to fit
        bool clip = false;
        // A glyph of the face's own font that fills its cells goes out with its neighbours;
        // anything else is drawn on its own, moved, scaled or clipped.
        bool drawnAlone() const { return clip || scale != 1 || glyphs.size() != 1; }
    };

    // Forgets every glyph; `faces` are the regular, bold, italic and bold italic fonts.
    void setFaces(const QFont (&faces)[4], qreal cellWidth, int cellHeight, int ascent);

    // The shape of one code point, or of a cluster (a base with combining marks, an emoji
    // sequence), in `face` (0 to 3) over `cells` cells (1 or 2). The reference lasts until
    // the next lookup.
    const Shape& shape(char32_t c, int face, int cells);
    const Shape& shape(const QString& cluster, int face, int cells);

    const QRawFont& font(int index) const { return fonts_[size_t(index)]; }

private:
    Shape resolve(const QString& text, int face, int cells);
    int fontIndex(const QRawFont& font);
    void place(Shape& shape, qreal advance, bool ownFont, int cells) const;

    QFont faces_[4];
    QRawFont ownFonts_[4];
    std::vector<QRawFont> fonts_;
    qreal cellWidth_ = 8;
    int cellHeight_ = 16;
    int ascent_ = 12;
    Shape ascii_[4][128];
    bool asciiKnown_[4][128] = {};
    QHash<quint64, Shape> characters_;
    QHash<QString, Shape> clusters_[4][2];
};
