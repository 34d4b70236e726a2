#include "ChineseInterface.h"

#include <QGuiApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace ChineseInterface {

bool install(QCoreApplication& app) {
    QGuiApplication::setApplicationDisplayName(QStringLiteral("澜栖"));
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
