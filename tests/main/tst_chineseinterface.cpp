// Qt's own texts in Simplified Chinese: the ones a user meets in Kelvo's text fields, key
// picker and message boxes; and window titles that Qt leaves as Kelvo sets them.
#include "KelvoTest.h"

#include "KelvoProcess.h"

#include "Snapshot/DemoData.h"
#include "main/ChineseInterface.h"

#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>

namespace {

// The titles of the top-level windows on an X server, as its _NET_WM_NAME holds them.
QStringList windowTitles(const QString& display) {
    // Lists the root window's direct children with xwininfo; a run that fails or takes over five
    // seconds gives an empty list, and the polling loop below then simply tries again on its next
    // pass.
    QProcess list;
    list.start(QStringLiteral("xwininfo"), {QStringLiteral("-display"), display,
                                            QStringLiteral("-root"), QStringLiteral("-children")});
    if (!list.waitForFinished(5000))
        return {};
    QStringList titles;
    // Each child line in xwininfo's output begins with indentation and the window id in hex; the
    // id is captured, and lines without that shape are skipped.
    static const QRegularExpression window(QStringLiteral("^\\s+(0x[0-9a-f]+) "));
    for (const QString& line : QString::fromUtf8(list.readAllStandardOutput()).split(u'\n')) {
        const QRegularExpressionMatch id = window.match(line);
        if (!id.hasMatch())
            continue;
        QProcess property;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // xprop runs under a UTF-8 C locale so that it prints the title as UTF-8 bytes, which
        // fromUtf8 below expects.
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        property.setProcessEnvironment(environment);
        property.start(QStringLiteral("xprop"),
                       {QStringLiteral("-display"), display, QStringLiteral("-id"), id.captured(1),
                        QStringLiteral("-notype"), QStringLiteral("_NET_WM_NAME")});
        if (!property.waitForFinished(5000))
            continue;
        const QString text = QString::fromUtf8(property.readAllStandardOutput()).trimmed();
        // xprop prints the property as name = "title"; the text between the first quote and the
        // final one is kept, so a window without a title, whose output has no quotes, adds
        // nothing. E.g. _NET_WM_NAME = "abc" has its quote at 15 and size 20, giving mid(16, 3) =
        // abc.
        const qsizetype open = text.indexOf(u'"');
        if (open >= 0 && text.endsWith(u'"'))
            titles << text.mid(open + 1, text.size() - open - 2);
    }
    return titles;
}

// Separators are skipped, and any shortcut shown after a tab is cut off, so only the label with
// its mnemonic is compared.
QStringList textsOf(const QList<QAction*>& actions) {
    QStringList texts;
    for (const QAction* action : actions) {
        if (!action->isSeparator())
            texts << action->text().section(u'\t', 0, 0);
    }
    return texts;
}

QStringList textsOf(const QList<QAbstractButton*>& buttons) {
    QStringList texts;
    for (const QAbstractButton* button : buttons)
        texts << button->text();
    return texts;
}

} // namespace

class ChineseInterfaceTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        // install's result must match whether qtbase_zh_CN.qm is in Qt's translations path, so it
        // is true exactly when there is a catalogue to load.
        const bool installed = ChineseInterface::install(*qApp);
        QCOMPARE(installed, QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) +
                                              QStringLiteral("/qtbase_zh_CN.qm")));
        // No display name of Qt's own: Qt would add it to every window title.
        QCOMPARE(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
    }

    void init() {
        // Checked before each test as well, so a test that needs the catalogue skips where it is
        // missing instead of failing.
        if (!QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) +
                               QStringLiteral("/qtbase_zh_CN.qm")))
            QSKIP("Qt's Simplified Chinese translations are not installed");
    }

    void textFieldContextMenu() {
        QLineEdit field(QStringLiteral("text"));
        // The menu belongs to the caller, and the unique_ptr deletes it at the end of the test.
        const std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
        QCOMPARE(textsOf(menu->actions()), QStringList({"撤消(&U)", "重做(&R)", "剪切(&T)",
                                                        "复制(&C)", "粘贴(&P)", "删除", "全选"}));
    }

    void keyPicker() {
        QFileDialog picker;
        // The Qt-drawn dialog, not the platform's, is the one that has the named labels and the
        // button box looked up below.
        picker.setOption(QFileDialog::DontUseNativeDialog);
        QCOMPARE(picker.findChild<QLabel*>(QStringLiteral("lookInLabel"))->text(),
                 QStringLiteral("查找范围："));
        QCOMPARE(picker.findChild<QLabel*>(QStringLiteral("fileNameLabel"))->text(),
                 QStringLiteral("文件名称(&N)："));
        QCOMPARE(textsOf(picker.findChild<QDialogButtonBox*>()->buttons()),
                 QStringList({"打开(&O)", "取消"}));
    }

    // What the desktop shows, on a real X server: each window's title as Kelvo set it.
    void windowTitlesOnX11AreKelvosOwn() {
        // The test skips unless all three programs are on the PATH.
        for (const char* tool : {"Xvfb", "xwininfo", "xprop"}) {
            if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
                QSKIP("Xvfb and x11-utils are needed to read titles from an X server");
        }
        QProcess server;
        // With -displayfd 1 Xvfb picks a free display number and writes it as one line to its
        // stdout, so no fixed display is needed; TCP listening is off.
        server.start(QStringLiteral("Xvfb"),
                     {QStringLiteral("-displayfd"), QStringLiteral("1"),
                      QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-screen"),
                      QStringLiteral("0"), QStringLiteral("1280x800x24")});
        QVERIFY(server.waitForStarted());
        QVERIFY(QTest::qWaitFor([&] { return server.canReadLine(); }, 10000));
        // The display name is a colon followed by the number read, e.g. a line reading 99 gives
        // :99.
        const QString display = u':' + QString::fromLatin1(server.readLine().trimmed());

        // The unattended mode shows a demo tab, the editor of a saved host, then no tab.
        kelvo::test::KelvoProcess kelvo;
        const QString out = kelvo.home() + QStringLiteral("/out");
        QDir().mkpath(out);
        kelvo.environment().insert(QStringLiteral("DISPLAY"), display);
        kelvo.environment().insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        // The xcb platform and DISPLAY put Kelvo's windows on this Xvfb server, and KELVO_SNAPSHOT
        // makes the run end on its own, which bounds the loop below.
        kelvo.environment().insert(QStringLiteral("KELVO_SNAPSHOT"), out);
        QVERIFY(kelvo.start());
        QSet<QString> seen;
        QElapsedTimer clock;
        clock.start();
        // Titles are sampled every 20 ms while Kelvo runs, for at most thirty seconds; a
        // short-lived window is caught only if a sample lands while it is up, so the set gathers
        // the titles from every sample.
        while (kelvo.process().state() != QProcess::NotRunning && clock.elapsed() < 30000) {
            for (const QString& title : windowTitles(display))
                seen.insert(title);
            QTest::qWait(20);
        }
        // The server is ended before the checks, since a failed check returns from the test at
        // once.
        server.terminate();
        server.waitForFinished(5000);

        // The demo tab's title is the first demo host's name, so it follows whatever DemoData
        // holds.
        const QString demoTab = DemoData::hosts().at(0).name;
        // On failure the message lists every title seen, joined by '|', to show what appeared
        // instead.
        for (const QString& title : {demoTab, QStringLiteral("编辑主机"), QStringLiteral("澜栖")})
            QVERIFY2(seen.contains(title), qPrintable(QStringList(seen.values()).join(u'|')));
        // No title may contain an em dash, the separator Qt puts between a window title and a
        // display name.
        for (const QString& title : std::as_const(seen))
            QVERIFY2(!title.contains(u'—'), qPrintable(title));
    }

    void messageBoxButton() {
        QMessageBox box;
        box.setStandardButtons(QMessageBox::Ok);
        // A standard button's text comes from Qt's catalogue, so this shows the translation
        // reaches message boxes.
        QCOMPARE(box.button(QMessageBox::Ok)->text(), QStringLiteral("确定"));
    }
};

KELVO_TEST_MAIN(ChineseInterfaceTest)
#include "tst_chineseinterface.moc"
