/*
 * One QSettings object, made once on first use and shared by every call, holds the stored values.
 * The font size default lives only in memory and is consulted when no usable number is stored.
 */
#include "Prefs.h"

#include <cmath>
#include <optional>

namespace {

const QString fontSizeKey = QStringLiteral("fontSize");

std::optional<double>& fontSizeDefault() {
    static std::optional<double> points;
    return points;
}

} // namespace

QSettings& Prefs::d() {
    static QSettings settings(QStringLiteral("Kelvo"), QStringLiteral("Kelvo"));
    return settings;
}

void Prefs::registerFontSizeDefault(double points) {
    fontSizeDefault() = points;
}

double Prefs::fontSize() {
    const QVariant stored = d().value(fontSizeKey);
    bool ok = false;
    const double points = stored.toDouble(&ok);
    // A hand-edited value that is not a number counts as no value.
    if (stored.isValid() && ok && std::isfinite(points))
        return points;
    // Gives 0 when registerFontSizeDefault was never called.
    return fontSizeDefault().value_or(0.0);
}

void Prefs::setFontSize(double points) {
    d().setValue(fontSizeKey, points);
    // sync writes the value out at once instead of waiting for QSettings to do it later.
    d().sync();
}
