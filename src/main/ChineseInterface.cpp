/*
 * Loads Qt's own Simplified Chinese catalogue from Qt's translations folder and installs it. The
 * translator is parented to the application; when loading fails it is deleted and false is
 * returned.
 */
#include "ChineseInterface.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace ChineseInterface {

bool install(QCoreApplication& app) {
    auto* translator = new QTranslator(&app);
    if (!translator->load(QStringLiteral("qtbase_zh_CN"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

} // namespace ChineseInterface
