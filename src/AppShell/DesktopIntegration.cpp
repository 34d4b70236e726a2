/*
 * Hands files to the desktop through Qt and D-Bus. openWithDefaultApplication opens a path only
 * when it exists. revealInFileManager asks the session bus's FileManager1 service to show the
 * item, and falls back to opening the containing folder when no successful reply comes back.
 */
#include "DesktopIntegration.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace DesktopIntegration {

void openWithDefaultApplication(const QString& path) {
    if (QFileInfo::exists(path))
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void revealInFileManager(const QString& path) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
    // Blocks for at most 2000 ms; an error reply or a timeout falls through to the folder.
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 2000);
    if (reply.type() == QDBusMessage::ReplyMessage)
        return;
    // absolutePath gives the parent directory, which is opened only if it exists.
    const QString folder = QFileInfo(path).absolutePath();
    if (QFileInfo(folder).isDir())
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

} // namespace DesktopIntegration
