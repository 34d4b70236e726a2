// Qt's own texts in Simplified Chinese: the ones a user meets in Kelvo's text fields, key
// picker and message boxes.
#include "KelvoTest.h"

#include "main/ChineseInterface.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

namespace {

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
        const bool installed = ChineseInterface::install(*qApp);
        QCOMPARE(installed, QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) +
                                              QStringLiteral("/qtbase_zh_CN.qm")));
        QCOMPARE(QGuiApplication::applicationDisplayName(), QStringLiteral("澜栖"));
    }

    void init() {
        if (!QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) +
                               QStringLiteral("/qtbase_zh_CN.qm")))
            QSKIP("Qt's Simplified Chinese translations are not installed");
    }

    void textFieldContextMenu() {
        QLineEdit field(QStringLiteral("text"));
        const std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
        QCOMPARE(textsOf(menu->actions()), QStringList({"撤消(&U)", "重做(&R)", "剪切(&T)",
                                                        "复制(&C)", "粘贴(&P)", "删除", "全选"}));
    }

    void keyPicker() {
        QFileDialog picker;
        picker.setOption(QFileDialog::DontUseNativeDialog);
        QCOMPARE(picker.findChild<QLabel*>(QStringLiteral("lookInLabel"))->text(),
                 QStringLiteral("查找范围："));
        QCOMPARE(picker.findChild<QLabel*>(QStringLiteral("fileNameLabel"))->text(),
                 QStringLiteral("文件名称(&N)："));
        QCOMPARE(textsOf(picker.findChild<QDialogButtonBox*>()->buttons()),
                 QStringList({"打开(&O)", "取消"}));
    }

    void messageBoxButton() {
        QMessageBox box;
        box.setStandardButtons(QMessageBox::Ok);
        QCOMPARE(box.button(QMessageBox::Ok)->text(), QStringLiteral("确定"));
    }
};

KELVO_TEST_MAIN(ChineseInterfaceTest)
#include "tst_chineseinterface.moc"
