/*
 * Checks which links DesktopIntegration agrees to open: http, https, ftp and mailto with a target
 * are accepted in any letter case. Paths, bare hosts, other schemes, web links without a host,
 * empty mailto links and empty text are refused. Each row is checked twice: once through
 * isOpenableLink, and once through openLink while a UrlCatcher is the QDesktopServices handler for
 * every listed scheme. An accepted link must arrive once and unchanged, and a refused one must
 * reach no handler.
 */
#include "KelvoTest.h"

#include "platform/widgets/DesktopIntegration.h"

#include <QDesktopServices>
#include <QUrl>

// Records every URL QDesktopServices hands it. The slot name "open" is the one passed to
// setUrlHandler.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    void open(const QUrl& url) { opened.append(url); }
};

class DesktopIntegrationTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void onlyWebAndMailLinksAreOpened_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https") << "https://example.com/a?b=1" << true;
        QTest::newRow("http") << "http://www.example.org" << true;
        QTest::newRow("upper-case scheme") << "HTTPS://EXAMPLE.COM/" << true;
        QTest::newRow("ftp") << "ftp://ftp.example.com/pub/file.tar.gz" << true;
        QTest::newRow("mailto") << "mailto:someone@example.com" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("file with host") << "file://localhost/bin/sh" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("smb") << "smb://server/share" << false;
        QTest::newRow("ssh") << "ssh://host" << false;
        QTest::newRow("data") << "data:text/html,<script>alert(1)</script>" << false;
        QTest::newRow("bare path") << "/usr/bin/xterm" << false;
        QTest::newRow("relative path") << "docs/readme.html" << false;
        QTest::newRow("bare host") << "example.com" << false;
        // Parses with a web scheme but an empty host, so the scheme alone does not make a link
        // openable.
        QTest::newRow("web scheme without host") << "https:///etc/passwd" << false;
        QTest::newRow("mailto without address") << "mailto:" << false;
        QTest::newRow("empty") << "" << false;
    }
    void onlyWebAndMailLinksAreOpened() {
        QFETCH(QString, address);
        QFETCH(bool, opened);
        QCOMPARE(DesktopIntegration::isOpenableLink(QUrl(address)), opened);

        UrlCatcher catcher;
        // Handlers are registered for refused schemes too. A refused link that still reached
        // QDesktopServices would be caught and counted.
        const QStringList schemes{"http",       "https", "ftp", "mailto", "file",
                                  "javascript", "smb",   "ssh", "data"};
        for (const QString& scheme : schemes)
            QDesktopServices::setUrlHandler(scheme, &catcher, "open");
        DesktopIntegration::openLink(address);
        // The handlers are removed right away, so the catcher, which is destroyed at the end of
        // the row, is never left registered.
        for (const QString& scheme : schemes)
            QDesktopServices::unsetUrlHandler(scheme);
        QCOMPARE(catcher.opened.size(), opened ? 1 : 0);
        if (opened)
            QCOMPARE(catcher.opened.at(0), QUrl(address));
    }
};

KELVO_TEST_MAIN(DesktopIntegrationTest)
#include "tst_desktopintegration.moc"
