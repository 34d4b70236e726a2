// The user settings (QSettings, organisation and application "Kelvo").
#pragma once

#include <QSettings>

namespace Prefs {

QSettings& d();

// Registers the value fontSize() gives while no value is stored (not written to disk).
void registerFontSizeDefault(double points);

// The stored terminal font size in points, else the registered default, else 0.
double fontSize();
void setFontSize(double points);

} // namespace Prefs
