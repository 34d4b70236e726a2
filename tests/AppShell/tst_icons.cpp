/*
 * Checks Icons::pixmap and Icons::symbol for each known name. Both must draw at the requested size
 * with every opaque pixel in the tint. pixmap must also honour a device pixel ratio. Both must
 * return null for an unknown name, an empty name, or a path that reaches a known name.
 */
#include "KelvoTest.h"

#include "AppShell/Icons.h"

#include <QImage>

namespace {

// Each name becomes a data row for both tinted tests.
const QStringList kNames = {
    QStringLiteral("plus"),
    QStringLiteral("xmark"),
    QStringLiteral("terminal"),
    QStringLiteral("server.rack"),
    QStringLiteral("doc.text"),
    QStringLiteral("magnifyingglass"),
    QStringLiteral("xmark.circle.fill"),
    QStringLiteral("arrow.clockwise"),
    QStringLiteral("chevron.down"),
};

// Opaque pixels of the image, which must all carry the tint once tinted.
QList<QRgb> opaquePixels(const QImage& source) {
    // Converting to ARGB32 makes the alpha readable whatever format the pixmap came in.
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    QList<QRgb> pixels;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) == 255)
                pixels.append(image.pixel(x, y));
    return pixels;
}

} // namespace

class IconsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void rendersTinted_data() {
        QTest::addColumn<QString>("name");
        for (const QString& name : kNames)
            QTest::newRow(qPrintable(name)) << name;
    }

    void rendersTinted() {
        QFETCH(QString, name);
        const QColor tint(200, 40, 90);
        const QPixmap pm = Icons::pixmap(name, 24, tint);
        QVERIFY(!pm.isNull());
        QCOMPARE(pm.size(), QSize(24, 24));
        const QList<QRgb> pixels = opaquePixels(pm.toImage());
        // An icon that draws nothing would pass the colour loop trivially, so at least one opaque
        // pixel is required.
        QVERIFY2(!pixels.isEmpty(), "icon has no opaque pixel");
        for (QRgb pixel : pixels)
            QCOMPARE(QColor(pixel), tint);
    }

    void pixmapHonoursDevicePixelRatio() {
        // A ratio of 2 doubles the pixels, so 16 becomes 32, and the ratio is recorded on the
        // pixmap.
        const QPixmap pm = Icons::pixmap(QStringLiteral("plus"), 16, Qt::red, 2.0);
        QCOMPARE(pm.size(), QSize(32, 32));
        QCOMPARE(pm.devicePixelRatio(), 2.0);
    }

    // Runs over the same names as rendersTinted.
    void symbolRendersTinted_data() { rendersTinted_data(); }

    void symbolRendersTinted() {
        QFETCH(QString, name);
        const QIcon icon = Icons::symbol(name, Qt::blue);
        QVERIFY(!icon.isNull());
        // The icon must produce exactly the requested size.
        const QPixmap pm = icon.pixmap(QSize(32, 32));
        QCOMPARE(pm.size(), QSize(32, 32));
        const QList<QRgb> pixels = opaquePixels(pm.toImage());
        QVERIFY(!pixels.isEmpty());
        for (QRgb pixel : pixels)
            QCOMPARE(QColor(pixel), QColor(Qt::blue));
    }

    void unknownNameIsNull_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("unknown") << QStringLiteral("gearshape");
        QTest::newRow("empty") << QString();
        // A relative path ending in a known name must not resolve to that icon.
        QTest::newRow("path") << QStringLiteral("../icons/plus");
    }

    void unknownNameIsNull() {
        QFETCH(QString, name);
        QVERIFY(Icons::symbol(name, Qt::black).isNull());
        QVERIFY(Icons::pixmap(name, 24, Qt::black).isNull());
    }
};

KELVO_TEST_MAIN(IconsTest)
#include "tst_icons.moc"
