/*
 * Checks a link's scheme and parts before it reaches the desktop; openLink parses the address and
 * passes it on only when isOpenableLink accepts it.
 */
#include "TerminalLinkOpening.h"

#include <QDesktopServices>
#include <QUrl>

namespace TerminalLinkOpening {

bool isOpenableLink(const QUrl& url) {
    if (!url.isValid())
        return false;
    // Lower-casing makes HTTPS count as https.
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("mailto"))
        return !url.path().isEmpty();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
            scheme == QLatin1String("ftp")) &&
           !url.host().isEmpty();
}

void openLink(const QString& address) {
    const QUrl url(address);
    if (isOpenableLink(url))
        QDesktopServices::openUrl(url);
}

} // namespace TerminalLinkOpening
