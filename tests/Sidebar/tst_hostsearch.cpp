// Which records a query selects, and how the list groups and titles them.
#include "KelvoTest.h"
#include "SidebarFixtures.h"

#include "Sidebar/HostListModel.h"
#include "Sidebar/HostSearch.h"

using fixtures::alias;
using fixtures::host;

class TestHostSearch : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void matchesFields_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<bool>("expected");
        const QStringList web{"Web Server", "web01.example.com", "root", "prod", ""};
        QTest::newRow("empty query") << "" << web << true;
        // Spaces, tabs, the ideographic space and the no-break space are trimmed from the ends. A
        // query that becomes empty matches everything.
        QTest::newRow("spaces and tabs only") << " \t  " << web << true;
        QTest::newRow("ideographic and no-break space") << "\u3000\u00a0" << web << true;
        QTest::newRow("capitals") << "WEB SERVER" << web << true;
        QTest::newRow("trimmed around") << " \t web \u3000" << web << true;
        // Inner whitespace is compared exactly, and a leading line break is not trimmed, so both
        // rows fail.
        QTest::newRow("inner space kept") << "web  server" << web << false;
        QTest::newRow("line break not trimmed") << "\nweb" << web << false;
        // Each field is matched separately, so a query spanning user and host never matches.
        QTest::newRow("across two fields") << "root@web01" << web << false;
        QTest::newRow("later field") << "PROD" << web << true;
        QTest::newRow("no match") << "db" << web << false;
        QTest::newRow("composed query, decomposed field")
            << "café" << QStringList{"Cafe\u0301 Box"} << true;
        QTest::newRow("decomposed query, composed field")
            << "cafe\u0301" << QStringList{"CAFÉ"} << true;
        QTest::newRow("base letter inside an accented one")
            << "cafe" << QStringList{"cafe\u0301"} << false;
        QTest::newRow("letter with a mark that never composes")
            << "x" << QStringList{"x\u0302"} << false;
        QTest::newRow("whole mark sequence") << "x\u0302" << QStringList{"ax\u0302b"} << true;
        QTest::newRow("full lower-case mapping")
            << "i\u0307stanbul" << QStringList{"\u0130STANBUL"} << true;
        QTest::newRow("Greek capitals") << "ΣΟΦΙΑ" << QStringList{"σοφια"} << true;
        QTest::newRow("Chinese") << "北京" << QStringList{"北京机房"} << true;
        QTest::newRow("emoji with modifier is one character")
            << "\U0001F44D" << QStringList{"ok \U0001F44D\U0001F3FD"} << false;
    }
    void matchesFields() {
        QFETCH(QString, query);
        QFETCH(QStringList, fields);
        QFETCH(bool, expected);
        QCOMPARE(HostSearch::matches(query, fields), expected);
    }

    // Hosts search name, host, user, group and note; aliases their alias, host name and user.
    void searchedFields_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("hosts");
        QTest::addColumn<QStringList>("aliases");
        QTest::newRow("everything")
            << "" << QStringList{"web", "db", "nas"} << QStringList{"gw", "bastion"};
        QTest::newRow("note only") << "rack 7" << QStringList{"nas"} << QStringList{};
        // Results keep store order. The numbers and names in these rows appear only in fields that
        // are not searched, such as port, jump host and alias port.
        QTest::newRow("port is not searched") << "2222" << QStringList{} << QStringList{};
        QTest::newRow("jump host is not searched") << "jumpbox" << QStringList{} << QStringList{};
        // The query matches the user field of a host and of an alias, and the matching lists are
        // filled separately.
        QTest::newRow("user of host and alias")
            << "deploy" << QStringList{"web"} << QStringList{"bastion"};
        QTest::newRow("group") << "backend" << QStringList{"db"} << QStringList{};
        QTest::newRow("alias host name") << "10.0.0.9" << QStringList{} << QStringList{"gw"};
        QTest::newRow("alias port is not searched") << "2200" << QStringList{} << QStringList{};
        QTest::newRow("user@host finds nothing")
            << "deploy@web.lan" << QStringList{} << QStringList{};
    }
    void searchedFields() {
        QFETCH(QString, query);
        QFETCH(QStringList, hosts);
        QFETCH(QStringList, aliases);
        HostStore store;
        HostEntry web = host("web", "web.lan", "frontend", "deploy");
        web.jumpHost = "jumpbox";
        store.setHosts({web, host("db", "db.lan", "backend", "postgres", {}, 2222),
                        host("nas", "nas.lan", {}, {}, "Rack 7, shelf 2")});
        store.setConfigHosts(
            {alias("gw", "10.0.0.9", {}, "2200"), alias("bastion", "b.example.com", "deploy")});
        HostListModel model(store);
        model.setQuery(query);
        QCOMPARE(fixtures::titles(model.filteredHosts()), hosts);
        QCOMPARE(fixtures::aliases(model.filteredConfig()), aliases);
    }

    void groupOrder_data() {
        QTest::addColumn<QStringList>("groups");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expectedGroups");
        QTest::addColumn<QStringList>("expectedHeaders");
        const QStringList mixed{"b", "", "a", "b"};
        QTest::newRow("first appearance")
            << mixed << "" << QStringList{"b", "", "a"} << QStringList{"b", "主机", "a"};
        QTest::newRow("hidden first host keeps the order")
            << mixed << "match" << QStringList{"", "a"} << QStringList{"主机", "a"};
        QTest::newRow("group named like the unnamed one")
            << QStringList{"主机", ""} << "" << QStringList{"主机", ""}
            << QStringList{"主机", "主机"};
        QTest::newRow("no folding of names")
            << QStringList{"Prod", "prod", "prod "} << "" << QStringList{"Prod", "prod", "prod "}
            << QStringList{"Prod", "prod", "prod "};
    }
    void groupOrder() {
        QFETCH(QStringList, groups);
        QFETCH(QString, query);
        QFETCH(QStringList, expectedGroups);
        QFETCH(QStringList, expectedHeaders);
        HostStore store;
        QList<HostEntry> hosts;
        // Only the second and third hosts answer to "match".
        for (int i = 0; i < groups.size(); ++i)
            hosts.append(host((i == 1 || i == 2 ? "match-" : "other-") + QString::number(i),
                              "x.lan", groups[i]));
        store.setHosts(hosts);
        HostListModel model(store);
        model.setQuery(query);
        QCOMPARE(model.groupNames(), expectedGroups);
        QStringList headers;
        for (int row = 0; row < model.rowCount(); ++row) {
            const QModelIndex index = model.index(row);
            // Headers are picked out by KindRole rather than by text, since a header can carry the
            // same text as a host.
            if (index.data(HostListModel::KindRole).toInt() == int(HostListModel::Kind::Header))
                headers.append(index.data().toString());
        }
        QCOMPARE(headers, expectedHeaders);
    }

    void rowsShowTitlesAddressesAndIdentifiers() {
        HostStore store;
        const HostEntry unnamed = host("", "10.1.1.1", "lab", "pi", {}, 2022);
        const HostEntry blank = host(" ", "blank.lan", "lab");
        store.setHosts({unnamed, blank});
        store.setConfigHosts({alias("gw", "gw.example.com", "ops", "22")});
        HostListModel model(store);

        // Five rows: the lab header, the two lab hosts, the config header and the alias.
        QCOMPARE(model.rowCount(), 5);
        const auto cell = [&](int row, int role) { return model.index(row).data(role).toString(); };
        QCOMPARE(cell(0, Qt::DisplayRole), QStringLiteral("lab"));
        // Headers carry no item flags, so they cannot be selected.
        QCOMPARE(model.flags(model.index(0)), Qt::NoItemFlags);
        QCOMPARE(cell(1, Qt::DisplayRole), QStringLiteral("10.1.1.1"));
        // A host's subtitle is user@host:port, with port 2022 included.
        QCOMPARE(cell(1, HostListModel::SubtitleRole), QStringLiteral("pi@10.1.1.1:2022"));
        QCOMPARE(cell(1, HostListModel::IconNameRole), QStringLiteral("server.rack"));
        const QString uuid = unnamed.id.toString(QUuid::WithoutBraces).toUpper();
        // A host's row id is "h:" followed by the upper-case UUID without braces.
        QCOMPARE(cell(1, HostListModel::RowIdRole), "h:" + uuid);
        QVERIFY(model.flags(model.index(1)) & Qt::ItemIsSelectable);
        QCOMPARE(cell(2, Qt::DisplayRole), QStringLiteral(" "));
        QCOMPARE(cell(3, Qt::DisplayRole), QStringLiteral("~/.ssh/config"));
        QCOMPARE(cell(4, Qt::DisplayRole), QStringLiteral("gw"));
        // The alias subtitle omits the port even though it is set to 22.
        QCOMPARE(cell(4, HostListModel::SubtitleRole), QStringLiteral("ops@gw.example.com"));
        QCOMPARE(cell(4, HostListModel::IconNameRole), QStringLiteral("doc.text"));
        QCOMPARE(cell(4, HostListModel::RowIdRole), QStringLiteral("c:gw"));
    }

    void configSectionOnlyWhenAnAliasMatches() {
        HostStore store;
        store.setHosts({host("web", "web.lan")});
        store.setConfigHosts({alias("gw")});
        HostListModel model(store);
        model.setQuery("web");
        // Only the hosts header and web remain; the config header disappears because no alias
        // matches "web".
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.index(0).data().toString(), QStringLiteral("主机"));

        store.setHosts({});
        // reload is called before the new query so the model reflects the emptied store.
        model.reload();
        model.setQuery({});
        QCOMPARE(model.rowCount(), 2);
        // With no hosts left, no hosts header appears, and the config section comes first.
        QCOMPARE(model.index(0).data().toString(), QStringLiteral("~/.ssh/config"));
        QCOMPARE(model.index(1).data().toString(), QStringLiteral("gw"));
    }
};

KELVO_TEST_MAIN(TestHostSearch)
#include "tst_hostsearch.moc"
