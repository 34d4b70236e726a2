// Whole device pixels under a painter, for drawing that must land on them exactly.
#pragma once

#include <QPainter>
#include <QTransform>

struct DevicePixels {
    // The painter's transform to its device (the pixel ratio, a widget's offset) when it only
    // scales and moves; anything else is drawn as if logical pixels were device pixels.
    explicit DevicePixels(const QPainter& painter) {
        const QTransform device = painter.deviceTransform();
        if (device.type() <= QTransform::TxScale && device.m11() > 0 && device.m22() > 0)
            toDevice = device;
        toLogical = toDevice.inverted();
    }

    qreal ratio() const { return toDevice.m11(); }
    // The device pixel whose top left corner is nearest to a logical point.
    QPoint nearest(QPointF logical) const { return toDevice.map(logical).toPoint(); }

    QTransform toDevice;
    QTransform toLogical;
};
