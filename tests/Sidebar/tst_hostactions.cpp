// Duplicating, deleting, copying the ssh command and saving an alias as a host, against a
// real hosts file and the real clipboard.
#include "KelvoTest.h"
#include "ModalAnswer.h"
#include "SidebarFixtures.h"

#include "Sidebar/HostActions.h"
#include "Sidebar/RowIdentifiers.h"
#include "Sidebar/SidebarActions.h"
#include "Sidebar/SidebarMenu.h"
#include "Sidebar/SidebarView.h"

#include <QClipboard>
#include <QMessageBox>
#include <QPushButton>

using fixtures::alias;
using fixtures::host;

namespace {

// Returns the first entry whose title matches exactly. If none matches, qFatal ends the whole test
// process instead of failing one test, so a renamed menu title stops the run at once.
const SidebarMenuEntry& entry(const QList<SidebarMenuEntry>& menu, const QString& title) {
    const auto found = std::find_if(menu.begin(), menu.end(),
                                    [&](const SidebarMenuEntry& e) { return e.title == title; });
    if (found == menu.end())
        qFatal("no menu entry %s", qPrintable(title));
    return *found;
}

// Sets every optional field as well (identity file, jump host, startup command, extra arguments),
// so a copy that drops any of them fails the comparisons.
HostEntry fullHost() {
    HostEntry h = host("web", "web.lan", "prod", "deploy", "front door", 2200);
    h.identityFile = "~/.ssh/id_web";
    h.jumpHost = "bastion";
    h.startupCommand = "tmux attach";
    h.extraArgs = "-A";
    return h;
}

} // namespace

class TestHostActions : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each test starts without a saved hosts file. saveAliasAsHost relies on this to prove that
    // nothing was written.
    void init() { QFile::remove(fixtures::hostsFile()); }

    void duplicateAppendsARenamedCopy_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("copyName");
        // The copy's name is the record's name plus " 副本", or its host when the name is empty. A
        // name that already ends in the suffix gets it a second time.
        QTest::newRow("named") << "web"
                               << "web 副本";
        QTest::newRow("unnamed takes the host") << ""
                                                << "web.lan 副本";
        QTest::newRow("copy of a copy") << "web 副本"
                                        << "web 副本 副本";
    }
    void duplicateAppendsARenamedCopy() {
        QFETCH(QString, name);
        QFETCH(QString, copyName);
        HostEntry original = fullHost();
        original.name = name;
        const HostEntry other = host("db", "db.lan", "other");
        {
            HostStore store;
            store.setHosts({original, other});
            SidebarActions actions;
            SidebarView view(store, actions);
            entry(view.menu({RowIdentifiers::forHost(original)}), "复制一份").action();
            QCOMPARE(store.hosts().size(), 3);
            // The copy is the last row of its group's section.
            const QList<HostEntry> prod = view.filteredHosts();
            // Groups keep their order of first appearance, prod before other, even though the copy
            // is appended after the other group's host.
            QCOMPARE(view.groupNames(), (QStringList{"prod", "other"}));
            QCOMPARE(prod.last().name, copyName);
        }
        const QList<HostEntry> saved = HostStore().hosts();
        QCOMPARE(saved.size(), 3);
        // The original and the other host keep their places 0 and 1, and the copy is appended at
        // index 2.
        QCOMPARE(saved[0], original);
        QCOMPARE(saved[1], other);
        HostEntry copy = saved[2];
        QVERIFY(copy.id != original.id);
        QVERIFY(!copy.id.isNull());
        QCOMPARE(copy.name, copyName);
        // Once the new id and name are put back, the copy must equal the original, so every other
        // field, such as port 2200 and the jump host, carried over.
        copy.id = original.id;
        copy.name = original.name;
        QCOMPARE(copy, original);
    }

    void confirmingDeletesTheHostsFromTheFile() {
        QList<HostEntry> hosts;
        for (const char* name : {"a", "b", "c", "d", "e"})
            hosts.append(host(name, QString(name) + ".lan"));
        HostStore store;
        store.setHosts(hosts);
        store.save();
        // The alias is set after save, so the file holds the five hosts only.
        store.setConfigHosts({alias("gw")});
        SidebarActions actions;
        SidebarView view(store, actions);
        // Three host rows and one alias row are selected, but the entry counts only the hosts, and
        // the alias survives the delete.
        const QSet<QString> rows{RowIdentifiers::forHost(hosts[0]),
                                 RowIdentifiers::forHost(hosts[2]),
                                 RowIdentifiers::forHost(hosts[4]), "c:gw"};

        kelvo::test::ModalAnswer seen;
        kelvo::test::answerNextMessageBox("删除", &seen);
        entry(view.menu(rows), "删除 3 台主机").action();
        // answered shows that a message box really appeared. Without it, the text checks would
        // compare empty recorded fields.
        QVERIFY(seen.answered);
        QCOMPARE(seen.text, QStringLiteral("删除 3 台主机？"));
        QCOMPARE(seen.informativeText,
                 QStringLiteral("只删除澜栖里保存的记录，不影响服务器和密钥。"));
        // The platform's dialog layout decides the on-screen order of the two buttons.
        QCOMPARE(QSet<QString>(seen.buttons.begin(), seen.buttons.end()),
                 (QSet<QString>{"删除", "取消"}));
        // The file keeps the unselected hosts b and d, in their original order.
        QCOMPARE(HostStore().hosts(), (QList<HostEntry>{hosts[1], hosts[3]}));
        QCOMPARE(store.configHosts().size(), 1);
    }

    void cancellingLeavesTheFileAlone_data() {
        QTest::addColumn<QString>("answer");
        QTest::newRow("取消") << "取消";
        // The empty answer is the Escape row: the box is dismissed without pressing either named
        // button.
        QTest::newRow("Escape") << "";
    }
    void cancellingLeavesTheFileAlone() {
        QFETCH(QString, answer);
        const QList<HostEntry> hosts{fullHost(), host("b", "b.lan"), host("c", "c.lan")};
        HostStore store;
        store.setHosts(hosts);
        store.save();
        const QByteArray before = fixtures::fileBytes(fixtures::hostsFile());
        // The bytes must be non-empty for the later equality to mean anything, since fileBytes
        // also returns empty bytes when the file is missing.
        QVERIFY(!before.isEmpty());
        SidebarActions actions;
        SidebarView view(store, actions);

        kelvo::test::ModalAnswer seen;
        kelvo::test::answerNextMessageBox(answer, &seen);
        // Calls the confirmation directly with the hosts rather than going through the menu.
        view.confirmDelete(hosts);
        QVERIFY(seen.answered);
        QCOMPARE(store.hosts(), hosts);
        // Byte equality shows the file was not rewritten at all, not merely rewritten with the
        // same hosts.
        QCOMPARE(fixtures::fileBytes(fixtures::hostsFile()), before);
    }

    void confirmationTexts_data() {
        QTest::addColumn<QList<HostEntry>>("hosts");
        QTest::addColumn<QString>("text");
        // One host is named inside 「」 brackets, by its address when unnamed. Two or more hosts are
        // given only as a count.
        QTest::newRow("named") << QList<HostEntry>{host("web", "web.lan")} << "删除「web」？";
        QTest::newRow("unnamed") << QList<HostEntry>{host("", "10.0.0.1")} << "删除「10.0.0.1」？";
        QTest::newRow("markup in a name")
            << QList<HostEntry>{host("<i>x</i>", "h")} << "删除「<i>x</i>」？";
        QTest::newRow("two") << QList<HostEntry>{host("a", "a"), host("b", "b")}
                             << "删除 2 台主机？";
    }
    void confirmationTexts() {
        QFETCH(QList<HostEntry>, hosts);
        QFETCH(QString, text);
        const auto box = HostActions::deleteConfirmation(hosts);
        QCOMPARE(box->text(), text);
        // Plain text means a name such as "<i>x</i>" appears literally instead of being rendered
        // as markup.
        QCOMPARE(box->textFormat(), Qt::PlainText);
        QCOMPARE(box->defaultButton()->text(), QStringLiteral("删除"));
        // The default button is the destructive delete, while Escape maps to the cancel button.
        QCOMPARE(box->buttonRole(box->defaultButton()), QMessageBox::DestructiveRole);
        QCOMPARE(box->escapeButton()->text(), QStringLiteral("取消"));
    }

    void copyCommand_data() {
        QTest::addColumn<HostEntry>("record");
        QTest::addColumn<QString>("line");
        QTest::newRow("host and user")
            << host("web", "web.lan", {}, "root") << "ssh -o ServerAliveInterval=30 root@web.lan";
        QTest::newRow("port") << host("", "10.0.0.1", {}, {}, {}, 2222)
                              << "ssh -o ServerAliveInterval=30 -p 2222 10.0.0.1";
        QTest::newRow("space and single quote")
            << host("", "my host", {}, "o'neil")
            << "ssh -o ServerAliveInterval=30 'o'\\''neil@my host'";
        QTest::newRow("host begins with a dash")
            << host("", "-V") << "ssh -o ServerAliveInterval=30 -- -V";
        QTest::newRow("user begins with a dash")
            << host("", "h", {}, "-oProxyCommand=sh -c x")
            << "ssh -o ServerAliveInterval=30 -- '-oProxyCommand=sh -c x@h'";
    }
    void copyCommand() {
        QFETCH(HostEntry, record);
        QFETCH(QString, line);
        HostStore store;
        store.setHosts({record});
        SidebarActions actions;
        // Starting from other text makes the test fail if the action leaves the clipboard
        // untouched.
        QGuiApplication::clipboard()->setText("earlier text");
        entry(sidebarMenu(store, actions, {RowIdentifiers::forHost(record)}), "复制 SSH 命令")
            .action();
        QCOMPARE(QGuiApplication::clipboard()->text(), line);
    }

    void copyAliasCommand_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("line");
        QTest::newRow("plain") << "gw"
                               << "ssh gw";
        QTest::newRow("quoted") << "it's gw"
                                << "ssh 'it'\\''s gw'";
        QTest::newRow("looks like an option") << "-V"
                                              << "ssh -- -V";
    }
    void copyAliasCommand() {
        QFETCH(QString, name);
        QFETCH(QString, line);
        HostStore store;
        store.setConfigHosts({alias(name, "gw.example.com", "ops", "2222")});
        SidebarActions actions;
        // An alias row is identified by "c:" followed by its alias name.
        entry(sidebarMenu(store, actions, {"c:" + name}), "复制 SSH 命令").action();
        QCOMPARE(QGuiApplication::clipboard()->text(), line);
    }

    void saveAliasAsHost_data() {
        QTest::addColumn<ConfigHost>("config");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("user");
        QTest::addColumn<qint64>("port");
        QTest::newRow("nothing set") << alias("gw") << "gw"
                                     << "" << qint64(22);
        QTest::newRow("all set") << alias("gw", "gw.example.com", "ops", "2222") << "gw.example.com"
                                 << "ops" << qint64(2222);
        // "022", letters, a trailing letter and a value too large for qint64 all end at 22. "-5"
        // is kept as -5 and "+80" becomes 80.
        QTest::newRow("leading zero") << alias("gw", {}, {}, "022") << "gw"
                                      << "" << qint64(22);
        QTest::newRow("letters") << alias("gw", {}, {}, "abc") << "gw"
                                 << "" << qint64(22);
        QTest::newRow("trailing letter") << alias("gw", {}, {}, "22x") << "gw"
                                         << "" << qint64(22);
        QTest::newRow("negative") << alias("gw", {}, {}, "-5") << "gw"
                                  << "" << qint64(-5);
        QTest::newRow("plus sign") << alias("gw", {}, {}, "+80") << "gw"
                                   << "" << qint64(80);
        QTest::newRow("overflow") << alias("gw", {}, {}, "99999999999999999999") << "gw"
                                  << "" << qint64(22);
    }
    void saveAliasAsHost() {
        QFETCH(ConfigHost, config);
        QFETCH(QString, host);
        QFETCH(QString, user);
        QFETCH(qint64, port);
        HostStore store;
        store.setConfigHosts({config});
        SidebarActions actions;
        QList<HostEntry> edited;
        // Collects each record passed to the edit signal. A failed QVERIFY only returns from the
        // lambda, so the size check below still catches a missing record.
        QObject::connect(&actions, &SidebarActions::edit, &actions,
                         [&](const std::optional<HostEntry>& h) {
                             QVERIFY(h);
                             edited << *h;
                         });
        entry(sidebarMenu(store, actions, {"c:gw"}), "另存为可编辑主机…").action();
        QCOMPARE(edited.size(), 1);
        HostEntry expected;
        // The id is taken from the emitted record because the test cannot know it in advance; it
        // is checked for being non-null below.
        expected.id = edited.first().id;
        expected.name = "gw";
        expected.host = host;
        expected.user = user;
        expected.port = port;
        QCOMPARE(edited.first(), expected);
        QVERIFY(!expected.id.isNull());
        // Saving as a host only opens the editor: the store stays empty, the aliases are
        // unchanged, and no hosts file is written.
        QVERIFY(store.hosts().isEmpty());
        QCOMPARE(store.configHosts(), QList<ConfigHost>{config});
        QVERIFY(!QFile::exists(fixtures::hostsFile()));
    }
};

KELVO_TEST_MAIN(TestHostActions)
#include "tst_hostactions.moc"
