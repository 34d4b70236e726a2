/*
 * Builds the three warning notices from one helper, which opens a window-modal message box that
 * does not block and deletes itself when closed, and returns the box so a caller can hold it while
 * it is open. Paths are shown with the platform's native separators. The config notice takes its
 * limits from the parser's constants, so its text follows them.
 */
#include "StoreNotices.h"

#include "Models/SSHConfigParser.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

namespace {

// open() rather than exec() returns at once. WA_DeleteOnClose frees the box when it is dismissed,
// so the returned pointer is good only until then.
QMessageBox* openNotice(QWidget* window, const QString& text, const QString& details) {
    auto* box = new QMessageBox(window);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->setIcon(QMessageBox::Warning);
    box->setWindowTitle(QStringLiteral("澜栖"));
    box->setText(text);
    box->setInformativeText(details);
    box->setDefaultButton(box->addButton(QStringLiteral("确定"), QMessageBox::AcceptRole));
    box->open();
    return box;
}

QString shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

} // namespace

QMessageBox* StoreNotices::showUnreadableFile(QWidget* window, const QString& path) {
    // The absolute path is shown in full, and the bare file name is given apart from it, because
    // the kept copy is named after it in the same folder.
    const QFileInfo file(path);
    return openNotice(
        window, QStringLiteral("无法读取主机数据文件，其中保存的主机没有显示。"),
        QStringLiteral("文件：%1\n\n这个文件不会被覆盖：下次保存主机时，它会先改名保留在同一"
                       "文件夹中，名为“%2.broken-日期-时间”，再写入新的主机数据。")
            .arg(shown(file.absoluteFilePath()), file.fileName()));
}

QMessageBox* StoreNotices::showFailedSave(QWidget* window, const QString& path,
                                          const QString& reason) {
    return openNotice(
        window, QStringLiteral("刚才的修改没有保存。"),
        QStringLiteral("无法写入主机数据文件：%1\n原因：%2\n\n原来的文件保持不变。修改暂时只在"
                       "澜栖运行期间保留，下次保存成功时会一并写入；若在那之前退出，这些修改"
                       "将会丢失。")
            .arg(shown(path), reason));
}

QMessageBox* StoreNotices::showIncompleteConfig(QWidget* window) {
    return openNotice(
        window, QStringLiteral("ssh 配置中的部分主机别名没有列出。"),
        QStringLiteral("读取 ~/.ssh/config 及其包含的文件时超出了限制（读取超过 %1 秒、别名超过 "
                       "%2 个，或 Host、Include 等行超过 %3 MiB），超出部分的别名没有显示。"
                       "ssh 本身仍按完整的配置连接。")
            .arg(SSHConfigParser::maxReadingSeconds)
            .arg(SSHConfigParser::maxAliases)
            .arg(SSHConfigParser::maxLineBytes >> 20));
}
