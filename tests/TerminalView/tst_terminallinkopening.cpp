/*
 * Checks, row by row, which addresses TerminalLinkOpening::isOpenableLink accepts. Web, ftp and
 * mail addresses pass whatever the case of their scheme. Other schemes, paths, bare hosts, the
 * empty address, a web address with no host and a mail address with no recipient fail.
 */
#include "KelvoTest.h"

#include "TerminalView/TerminalLinkOpening.h"

#include <QUrl>

class TerminalLinkOpeningTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row pairs the text of an address with the expected answer. The rows without a scheme
    // are ones QUrl parses as relative, so they show that an address with no scheme is refused
    // even when it names a file or a host.
    void onlyWebAndMailLinksAreOpenable_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("openable");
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
        QTest::newRow("web scheme without host") << "https:///etc/passwd" << false;
        QTest::newRow("mailto without address") << "mailto:" << false;
        QTest::newRow("empty") << "" << false;
    }
    // The string goes through QUrl's default tolerant parsing, so the check judges the scheme and
    // host QUrl derives from it rather than the raw text, as the upper-case row relies on.
    void onlyWebAndMailLinksAreOpenable() {
        QFETCH(QString, address);
        QFETCH(bool, openable);
        QCOMPARE(TerminalLinkOpening::isOpenableLink(QUrl(address)), openable);
    }
};

KELVO_TEST_MAIN(TerminalLinkOpeningTest)
#include "tst_terminallinkopening.moc"
