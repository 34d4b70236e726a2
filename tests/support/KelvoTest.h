// Test entry point shared by every test executable.
//
// Before any Qt object exists it points HOME, the XDG folders and KELVO_DATA at a fresh
// temporary folder, so no test ever reads or writes the real user's files, and it selects
// Qt's offscreen platform so widget tests run without a display.
#pragma once

// QtCore-only modules (the host catalogue) test without any window system.
#if defined(QT_WIDGETS_LIB)
#include <QApplication>
using KelvoTestApplication = QApplication;
#elif defined(QT_GUI_LIB)
#include <QGuiApplication>
using KelvoTestApplication = QGuiApplication;
#else
#include <QCoreApplication>
using KelvoTestApplication = QCoreApplication;
#endif
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace kelvo::test {

// The temporary home of this test process; lives until the process ends.
inline QTemporaryDir& home() {
    static QTemporaryDir dir;
    return dir;
}

inline QString homePath() {
    return home().path();
}

inline void isolateEnvironment() {
    const QByteArray root = QDir(home().path()).canonicalPath().toLocal8Bit();
    for (const char* sub : {"/config", "/data", "/cache", "/runtime", "/kelvo"})
        QDir().mkpath(QString::fromLocal8Bit(root + sub));
    QFile::setPermissions(QString::fromLocal8Bit(root + "/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("HOME", root);
    qputenv("XDG_CONFIG_HOME", root + "/config");
    qputenv("XDG_DATA_HOME", root + "/data");
    qputenv("XDG_CACHE_HOME", root + "/cache");
    qputenv("XDG_RUNTIME_DIR", root + "/runtime");
    qputenv("KELVO_DATA", root + "/kelvo");
    qunsetenv("KELVO_SNAPSHOT");
    qunsetenv("KELVO_LIVE");
    qputenv("QT_QPA_PLATFORM", "offscreen");
}

} // namespace kelvo::test

// Like QTEST_MAIN, with the isolated environment set up first.
#define KELVO_TEST_MAIN(TestClass)                                                                 \
    int main(int argc, char** argv) {                                                              \
        kelvo::test::isolateEnvironment();                                                         \
        KelvoTestApplication app(argc, argv);                                                      \
        app.setOrganizationName(QStringLiteral("Kelvo"));                                          \
        app.setApplicationName(QStringLiteral("Kelvo"));                                           \
        TestClass test;                                                                            \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
