// Which links found in a terminal may go to the desktop, and handing them over.
#pragma once

#include <QString>

class QUrl;

namespace TerminalLinkOpening {

// True for an address that a browser or a mail program handles: http, https and ftp with a
// host, mailto with an address. Anything else (file:, javascript:, smb:, a bare path) could
// open or run something local, so a link found in a terminal never goes to the desktop.
bool isOpenableLink(const QUrl& url);

// Hands a link to the desktop's default handler when isOpenableLink() allows it; a failure
// is silent.
void openLink(const QString& address);

} // namespace TerminalLinkOpening
