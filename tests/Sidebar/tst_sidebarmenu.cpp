// The context menu for every kind of row set, and what its items do.
#include "KelvoTest.h"
#include "ModalAnswer.h"
#include "SidebarFixtures.h"

#include "Sidebar/RowIdentifiers.h"
#include "Sidebar/SidebarActions.h"
#include "Sidebar/SidebarMenu.h"

using fixtures::alias;
using fixtures::host;

class TestSidebarMenu : public QObject {
    Q_OBJECT

    HostStore* store_ = nullptr;
    // Created in init and deleted in cleanup, so every test function starts with a fresh store and
    // fresh actions.
    SidebarActions* actions_ = nullptr;
    // Hosts are logged by address rather than name, because db_ has an empty name.
    QStringList calls_;
    // Full copies of the hosts handed to edit, so a test can compare one with the host the menu
    // was built from.
    QList<HostEntry> edited_;
    HostEntry web_ = host("web", "web.lan");
    // No name: db_ shows how titles and prompts fall back to the address.
    HostEntry db_ = host("", "db.lan");

    // Short names for the rows of the fixture: "web", "db", "gw", "jump", and three that
    // resolve to nothing.
    QSet<QString> ids(const QStringList& names) const {
        QSet<QString> set;
        for (const QString& name : names) {
            if (name == "web")
                set << RowIdentifiers::forHost(web_);
            else if (name == "db")
                set << RowIdentifiers::forHost(db_);
            else if (name == "deleted")
                set << RowIdentifiers::forHost(host("gone", "gone.lan"));
            else if (name == "bad uuid")
                set << "h:not-a-uuid";
            else if (name == "no prefix")
                set << "web";
            else
                set << "c:" + name;
        }
        return set;
    }

    QList<SidebarMenuEntry> menuFor(const QStringList& names) {
        return sidebarMenu(*store_, *actions_, ids(names));
    }

    // Returns the first entry with that title. qFatal stops the whole test run when the title is
    // absent, because there is no entry to return.
    static const SidebarMenuEntry& entry(const QList<SidebarMenuEntry>& menu,
                                         const QString& title) {
        for (const SidebarMenuEntry& e : menu) {
            if (e.title == title)
                return e;
        }
        qFatal("no menu entry %s", qPrintable(title));
    }

private Q_SLOTS:
    void init() {
        // Removes the stored hosts file so that deletions made by one test cannot carry over into
        // the next.
        QFile::remove(fixtures::hostsFile());
        store_ = new HostStore;
        store_->setHosts({web_, db_});
        store_->setConfigHosts({alias("gw", "gw.lan"), alias("jump")});
        actions_ = new SidebarActions;
        calls_.clear();
        edited_.clear();
        QObject::connect(actions_, &SidebarActions::connectHost, actions_,
                         [this](const HostEntry& h) { calls_ << "host:" + h.host; });
        QObject::connect(actions_, &SidebarActions::connectConfig, actions_,
                         [this](const ConfigHost& c) { calls_ << "config:" + c.alias; });
        QObject::connect(actions_, &SidebarActions::quickConnect, actions_,
                         [this](const QString& t) { calls_ << "quick:" + t; });
        QObject::connect(actions_, &SidebarActions::edit, actions_,
                         [this](const std::optional<HostEntry>& h) {
                             calls_ << (h ? "edit:" + h->host : QStringLiteral("edit:<new>"));
                             if (h)
                                 edited_ << *h;
                         });
    }
    // Deletes the actions before the store, the reverse of the order they were created in.
    void cleanup() {
        delete actions_;
        delete store_;
    }

    void content_data() {
        QTest::addColumn<QStringList>("rows");
        // Separators are written as "-". The destructive column lists, in menu order, the titles
        // flagged as destructive.
        QTest::addColumn<QStringList>("titles"); // "-" for a separator
        QTest::addColumn<QStringList>("destructive");
        // With no row under the menu, only the item that adds a host is offered.
        QTest::newRow("no row") << QStringList{} << QStringList{"添加主机…"} << QStringList{};
        QTest::newRow("one saved host")
            << QStringList{"web"}
            << QStringList{"连接", "编辑…", "复制一份", "复制 SSH 命令", "-", "删除"}
            << QStringList{"删除"};
        QTest::newRow("one alias")
            << QStringList{"gw"} << QStringList{"连接", "复制 SSH 命令", "另存为可编辑主机…"}
            << QStringList{};
        // Rows that resolve to nothing, whether missing host, missing alias, malformed id or
        // unprefixed id, still get a single connect item.
        QTest::newRow("deleted host")
            << QStringList{"deleted"} << QStringList{"连接"} << QStringList{};
        QTest::newRow("vanished alias")
            << QStringList{"gone"} << QStringList{"连接"} << QStringList{};
        QTest::newRow("bad uuid") << QStringList{"bad uuid"} << QStringList{"连接"}
                                  << QStringList{};
        QTest::newRow("no prefix")
            << QStringList{"no prefix"} << QStringList{"连接"} << QStringList{};
        QTest::newRow("two aliases")
            << QStringList{"gw", "jump"} << QStringList{"全部连接（2）"} << QStringList{};
        // Connect-all counts every row, aliases included, so it reads 3. Delete counts only saved
        // hosts, so it reads 2, and aliases are never deleted from here.
        QTest::newRow("two hosts and an alias")
            << QStringList{"web", "db", "gw"} << QStringList{"全部连接（3）", "-", "删除 2 台主机"}
            << QStringList{"删除 2 台主机"};
        QTest::newRow("one host and one alias")
            << QStringList{"web", "gw"} << QStringList{"全部连接（2）", "-", "删除 1 台主机"}
            << QStringList{"删除 1 台主机"};
        // Connect-all counts all four rows, resolvable or not. Delete counts only web, the one row
        // that resolves to a stored host.
        QTest::newRow("unresolvable rows count for connecting only")
            << QStringList{"web", "deleted", "bad uuid", "gone"}
            << QStringList{"全部连接（4）", "-", "删除 1 台主机"} << QStringList{"删除 1 台主机"};
    }
    void content() {
        QFETCH(QStringList, rows);
        QFETCH(QStringList, titles);
        QFETCH(QStringList, destructive);
        QStringList shown;
        QStringList shownDestructive;
        for (const SidebarMenuEntry& e : menuFor(rows)) {
            shown << (e.isSeparator() ? QStringLiteral("-") : e.title);
            // Every item except a separator has to carry a callable action, and a separator has
            // none.
            QCOMPARE(bool(e.action), !e.isSeparator());
            if (e.destructive)
                shownDestructive << e.title;
        }
        QCOMPARE(shown, titles);
        QCOMPARE(shownDestructive, destructive);
    }

    void actions_data() {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("add") << QStringList{} << "添加主机…" << QStringList{"edit:<new>"};
        QTest::newRow("connect host")
            << QStringList{"web"} << "连接" << QStringList{"host:web.lan"};
        QTest::newRow("edit host") << QStringList{"db"} << "编辑…" << QStringList{"edit:db.lan"};
        QTest::newRow("connect alias") << QStringList{"gw"} << "连接" << QStringList{"config:gw"};
        // Choosing connect on a host that is not stored emits nothing.
        QTest::newRow("connect deleted host") << QStringList{"deleted"} << "连接" << QStringList{};
        QTest::newRow("connect two aliases") << QStringList{"gw", "jump"} << "全部连接（2）"
                                             << QStringList{"config:gw", "config:jump"};
        QTest::newRow("connect all but the unresolvable")
            << QStringList{"web", "db", "gw", "deleted"} << "全部连接（4）"
            << QStringList{"host:web.lan", "host:db.lan", "config:gw"};
    }
    void actions() {
        QFETCH(QStringList, rows);
        QFETCH(QString, item);
        QFETCH(QStringList, calls);
        entry(menuFor(rows), item).action();
        // Both lists are sorted before comparing, because the menu gets its rows as a QSet, whose
        // order is unspecified.
        calls_.sort();
        calls.sort();
        QCOMPARE(calls_, calls);
    }

    void itemsKeepTheHostTheyWereBuiltWith() {
        const QList<SidebarMenuEntry> menu = menuFor({"web"});
        // The host is removed after the menu was built, to show what each item looks up and when.
        store_->remove(web_.id);
        entry(menu, "编辑…").action();
        QCOMPARE(edited_.size(), 1);
        // Edit hands over the copy captured when the menu was built, even though the store no
        // longer holds that host.
        QCOMPARE(edited_.first(), web_);
        // Connecting looks the row up when chosen: the host is gone.
        calls_.clear();
        entry(menu, "连接").action();
        QCOMPARE(calls_, QStringList{});
    }

    void deleteOfOneHostAndAnAliasAsksAboutThatHost() {
        kelvo::test::ModalAnswer seen;
        // The next message box is answered with the button titled "删除", and its text is kept in
        // seen.
        kelvo::test::answerNextMessageBox("删除", &seen);
        entry(menuFor({"db", "gw"}), "删除 1 台主机").action();
        QVERIFY(seen.answered);
        // The prompt names the one host being deleted, using its address because it has no name.
        // The alias in the selection is neither mentioned nor removed.
        QCOMPARE(seen.text, QStringLiteral("删除「db.lan」？"));
        QCOMPARE(store_->hosts(), QList<HostEntry>{web_});
        QCOMPARE(store_->configHosts().size(), 2);
    }

    void singleDeleteAsksByName() {
        kelvo::test::ModalAnswer seen;
        kelvo::test::answerNextMessageBox("删除", &seen);
        entry(menuFor({"web"}), "删除").action();
        // A host that has a name is asked about by that name, not by its address.
        QCOMPARE(seen.text, QStringLiteral("删除「web」？"));
        QCOMPARE(store_->hosts(), QList<HostEntry>{db_});
    }
};

KELVO_TEST_MAIN(TestSidebarMenu)
#include "tst_sidebarmenu.moc"
