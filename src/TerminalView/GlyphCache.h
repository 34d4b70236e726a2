// Pictures of the terminal's characters, made once and then copied onto the screen.
//
// A glyph comes from the face's own font or, where that lacks the character, from the font
// Qt falls back to (under a Chinese locale usually a CJK font, whose forms of “ … — · ← are
// full width). Each is placed in the cells the terminal gave its character: one for a narrow
// character, two for a wide one. A glyph narrower than its cells is centred in them, a wider
// one is centred when its ink fits and scaled down across when it does not, and one whose ink
// would still leave them is clipped to them.
//
// A character is drawn once by Qt's text drawing into a mask, and the mask is coloured once
// per colour; painting then copies pictures, which costs a fraction of Qt blending every
// glyph through its mask anew (several times less for the large glyphs of CJK text).
#pragma once

#include <QFont>
#include <QHash>
#include <QImage>
#include <QPoint>
#include <QRgb>
#include <QString>
#include <utility>

class GlyphCache {
public:
    struct Picture {
        QImage image;  // premultiplied, at the device's pixel ratio; null for nothing to draw
        QPoint offset; // of its top left from the cells' top left, in device pixels
    };

    // Forgets everything; `faces` are the regular, bold, italic and bold italic fonts.
    void setFaces(const QFont (&faces)[4], qreal cellWidth, int cellHeight, int ascent);

    // The picture of the code point `c`, or of `cluster` where that is not empty (a base
    // with combining marks, an emoji sequence), in `face` (0 to 3) over `cells` cells (1 or
    // 2) in `color`, for a device of `ratio` pixels a logical pixel. The reference lasts
    // until the next call.
    const Picture& picture(char32_t c, const QString& cluster, int face, int cells, QRgb color,
                           qreal ratio);

private:
    Picture mask(const QString& text, int face, int cells) const;

    QFont faces_[4];
    qreal cellWidth_ = 8;
    int cellHeight_ = 16;
    int ascent_ = 12;
    qreal ratio_ = 0;
    // Keyed by code point, face and cells, and for pictures also the colour.
    QHash<quint64, Picture> masks_;
    QHash<quint64, Picture> pictures_;
    QHash<std::pair<QString, quint64>, Picture> clusterMasks_;
    QHash<std::pair<QString, quint64>, Picture> clusterPictures_;
};
