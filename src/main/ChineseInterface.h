// Kelvo speaks Simplified Chinese whatever the locale says: Qt's own texts (the file
// dialog, text fields' context menus, standard buttons) come from Qt's translations, and
// every window is titled with the display name "澜栖".
#pragma once

class QCoreApplication;

namespace ChineseInterface {

// Sets the application's display name and installs Qt's Simplified Chinese translations
// from Qt's translations folder. Returns false when that folder holds none: Qt's texts
// then stay English and everything else works as before.
bool install(QCoreApplication& app);

} // namespace ChineseInterface
