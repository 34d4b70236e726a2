// Opening files and links the way the desktop does. Failures are silent.
#pragma once

#include <QString>

class QUrl;

namespace DesktopIntegration {

// Opens a file with its default application; a missing file is not created.
void openWithDefaultApplication(const QString& path);

// Shows a file selected in the file manager (freedesktop FileManager1 over D-Bus),
// else opens the folder that contains it.
void revealInFileManager(const QString& path);

// True for an address that a browser or a mail program handles: http, https and ftp with a
// host, mailto with an address. Anything else (file:, javascript:, smb:, a bare path) could
// open or run something local, so a link found in a terminal never goes to the desktop.
bool isOpenableLink(const QUrl& url);

// Hands a link to the desktop's default handler when isOpenableLink() allows it.
void openLink(const QString& address);

} // namespace DesktopIntegration
