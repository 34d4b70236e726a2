/*
 * Renders the bundled SVG icons into tinted images. render draws a known icon, centred and square,
 * into a transparent image, then recolours every painted pixel with the tint. TintedIconEngine
 * calls render on demand for each requested pixel size. Icons::symbol and Icons::pixmap are the
 * entry points, and both refuse names outside the fixed list. The resources are registered once,
 * just before the first render.
 */
#include "AppShell/Icons.h"

#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

// The resources live in a static library: without this reference the linker drops them.
static void ensureIconResources() {
    // The static's initializer runs once, even with several threads rendering.
    static const bool loaded = [] {
        Q_INIT_RESOURCE(resources);
        return true;
    }();
    Q_UNUSED(loaded);
}

namespace {

// "plus" becomes ":/icons/plus.svg".
QString resourcePath(const QString& name) {
    return QStringLiteral(":/icons/") + name + QStringLiteral(".svg");
}

// Only the drawn set: a name is never treated as a path into the resources.
bool isKnown(const QString& name) {
    static const QStringList names = {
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
    return names.contains(name);
}

QImage render(const QString& name, QSize pixelSize, const QColor& tint) {
    // An unknown name or an empty size yields a null image, which becomes a null pixmap.
    if (!isKnown(name) || pixelSize.isEmpty())
        return {};
    ensureIconResources();
    QSvgRenderer renderer(resourcePath(name));
    if (!renderer.isValid())
        return {};
    QImage image(pixelSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // Square icons stay square in a non-square request.
    const int side = qMin(pixelSize.width(), pixelSize.height());
    // A 40×24 request gives side 24 and the target (8, 0, 24, 24).
    const QRect target((pixelSize.width() - side) / 2, (pixelSize.height() - side) / 2, side, side);
    renderer.render(&painter, target);
    // SourceIn keeps each pixel's alpha and takes the tint's colour, so antialiased strokes keep
    // their edges and transparent pixels stay transparent.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), tint);
    return image;
}

// Renders on demand, so every size and screen scale gets crisp strokes.
class TintedIconEngine : public QIconEngine {
public:
    TintedIconEngine(const QString& name, const QColor& tint)
        : name_(name)
        , tint_(tint) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        // On a 2× screen a 16×16 rect renders 32×32 pixels, and the ratio set after makes it draw
        // at 16×16 logical size.
        QPixmap pm = pixmap(rect.size() * dpr, mode, state);
        pm.setDevicePixelRatio(dpr);
        painter->drawPixmap(rect.topLeft(), pm);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
        QColor tint = tint_;
        // Disabled icons get 40% of the tint's alpha; other modes and every state draw the same.
        if (mode == QIcon::Disabled)
            tint.setAlphaF(tint.alphaF() * 0.4f);
        return QPixmap::fromImage(render(name_, size, tint));
    }

    QIconEngine* clone() const override { return new TintedIconEngine(name_, tint_); }
    QString iconName() override { return name_; }

private:
    QString name_;
    QColor tint_;
};

} // namespace

namespace Icons {

QIcon symbol(const QString& name, const QColor& tint) {
    if (!isKnown(name))
        return {};
    return QIcon(new TintedIconEngine(name, tint));
}

QPixmap pixmap(const QString& name, int size, const QColor& tint, qreal devicePixelRatio) {
    // A ratio of zero or less counts as 1.
    if (devicePixelRatio <= 0)
        devicePixelRatio = 1.0;
    // Size 16 at ratio 1.5 renders 24×24 pixels.
    const int pixels = qRound(size * devicePixelRatio);
    QPixmap result = QPixmap::fromImage(render(name, QSize(pixels, pixels), tint));
    // A failed render stays a null pixmap, without a ratio.
    if (!result.isNull())
        result.setDevicePixelRatio(devicePixelRatio);
    return result;
}

} // namespace Icons
