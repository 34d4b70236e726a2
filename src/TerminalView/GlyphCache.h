// The shapes of the terminal's characters, made once and coloured each time they are drawn.
//
// A glyph comes from the face's own font or, where that lacks the character, from the font
// Qt falls back to (under a Chinese locale usually a CJK font, whose forms of “ … — · ← are
// full width). Each is placed in the cells the terminal gave its character: one for a narrow
// character, two for a wide one. A glyph narrower than its cells is centred in them, a wider
// one is centred when its ink fits and scaled down across when it does not, and one whose ink
// would still leave them is clipped to them.
//
// A shape is drawn once by Qt's text drawing and kept as a mask of coverage, one byte a
// device pixel, keyed by character, face and cells; its colour is not part of it, so a
// character costs the same whatever colours a program gives it. The masks kept take at most
// `memoryLimit` bytes, their bookkeeping counted: past it the least recently drawn go first,
// one at a time, so text from a large alphabet never makes the whole cache start again.
#pragma once

#include <QFont>
#include <QHash>
#include <QImage>
#include <QPoint>
#include <QRawFont>
#include <QString>
#include <list>
#include <memory>
#include <utility>

class GlyphCache {
public:
    static constexpr qsizetype memoryLimit = 16 * 1024 * 1024;

    struct Mask {
        std::unique_ptr<uchar[]> coverage; // width × height bytes, row by row
        int width = 0;                     // in device pixels; 0 for nothing to draw
        int height = 0;
        QPoint offset; // of its top left from the cells' top left, in device pixels
    };

    // Forgets everything; `faces` are the regular, bold, italic and bold italic fonts.
    void setFaces(const QFont (&faces)[4], qreal cellWidth, int cellHeight, int ascent);

    // The mask of the code point `c`, or of `cluster` where that is not empty (a base with
    // combining marks, an emoji sequence), in `face` (0 to 3) over `cells` cells (1 or 2),
    // for a device of `ratio` pixels a logical pixel. The reference lasts until the next call.
    const Mask& mask(char32_t c, const QString& cluster, int face, int cells, qreal ratio);

    // What the masks kept take now, their bookkeeping counted.
    qsizetype memoryUsed() const { return memoryUsed_; }

private:
    using Key = std::pair<QString, quint64>;
    struct Entry {
        Key key;
        Mask mask;
    };

    Mask draw(const QString& text, int face, int cells);
    void clear();

    QFont faces_[4];
    QRawFont ownFonts_[4];
    qreal cellWidth_ = 8;
    int cellHeight_ = 16;
    int ascent_ = 12;
    qreal ratio_ = 0;
    QImage canvas_;           // where shapes are drawn before their ink is kept, reused
    std::list<Entry> recent_; // the most recently drawn first
    QHash<Key, std::list<Entry>::iterator> entries_;
    qsizetype memoryUsed_ = 0;
};
