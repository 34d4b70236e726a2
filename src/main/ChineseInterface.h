// Kelvo speaks Simplified Chinese whatever the locale says: Qt's own texts (the file
// dialog, text fields' context menus, standard buttons) come from Qt's translations.
//
// Qt's application display name stays unset: on X11 and Wayland, Qt would add it to every
// window title ("本地 — 澜栖"). Kelvo's windows carry "澜栖" in their own titles instead.
#pragma once

class QCoreApplication;

namespace ChineseInterface {

// Installs Qt's Simplified Chinese translations from Qt's translations folder. Returns false when
// that folder holds none: Qt's texts then stay English and everything else works as before.
bool install(QCoreApplication& app);

} // namespace ChineseInterface
