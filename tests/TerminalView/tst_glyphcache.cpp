#include "KelvoTest.h"

#include "TerminalView/GlyphCache.h"

#include <QFontMetricsF>
#include <QtMath>

namespace {

// Large glyphs, so that a few thousand characters pass the cache's limit.
void setLargeFaces(GlyphCache& cache) {
    QFont faces[4];
    for (int i = 0; i < 4; ++i) {
        faces[i] = QFont(QStringLiteral("DejaVu Sans Mono"));
        faces[i].setPixelSize(64);
        faces[i].setBold(i & 1);
        faces[i].setItalic(i & 2);
    }
    const QFontMetricsF metrics(faces[0]);
    cache.setFaces(faces, metrics.horizontalAdvance(QLatin1Char('M')), qCeil(metrics.height()),
                   qRound(metrics.ascent()));
}

char32_t han(int i) {
    return char32_t(0x4E00 + i);
}

} // namespace

class GlyphCacheTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void memoryStaysWithinItsLimit_data() {
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("one device pixel a logical pixel") << 1.0;
        QTest::newRow("two device pixels a logical pixel") << 2.0;
    }
    void memoryStaysWithinItsLimit() {
        QFETCH(qreal, ratio);
        GlyphCache cache;
        setLargeFaces(cache);
        qsizetype largest = 0;
        for (int i = 0; i < 6000; ++i) {
            QVERIFY(cache.mask(han(i), QString(), i % 4, 2, ratio).width > 0);
            largest = qMax(largest, cache.memoryUsed());
        }
        QVERIFY(largest <= GlyphCache::memoryLimit);
        // The limit was reached: the oldest went one by one, the cache never emptied.
        QVERIFY(cache.memoryUsed() > GlyphCache::memoryLimit * 9 / 10);
    }

    // A character drawn all along stays while the limit sends the others out.
    void theLeastRecentlyDrawnGoFirst() {
        GlyphCache cache;
        setLargeFaces(cache);
        const GlyphCache::Mask* kept = &cache.mask(U'中', QString(), 0, 2, 1);
        for (int i = 0; i < 6000; ++i) {
            cache.mask(han(i), QString(), 0, 2, 1);
            QCOMPARE(&cache.mask(U'中', QString(), 0, 2, 1), kept);
        }
        QVERIFY(cache.memoryUsed() > GlyphCache::memoryLimit * 9 / 10);
    }
};

KELVO_TEST_MAIN(GlyphCacheTest)
#include "tst_glyphcache.moc"
