// The search field's Return key, its clear button, and the bottom bar.
#include "KelvoTest.h"
#include "SidebarFixtures.h"

#include "Sidebar/SearchField.h"
#include "Sidebar/SidebarActions.h"
#include "Sidebar/SidebarView.h"

#include <QAbstractItemView>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

using fixtures::alias;
using fixtures::host;

namespace {

// Records every request the host list makes, as "kind:argument".
struct Recorder {
    // Requests in the order the signals fired, one string per emission; tests compare the whole
    // list, so order and repeats both count.
    QStringList calls;

    // The lambdas keep a pointer to this recorder and use actions as their context object, so the
    // recorder has to stay alive as long as actions can still emit.
    void install(SidebarActions& actions) {
        QObject::connect(&actions, &SidebarActions::connectHost, &actions,
                         [this](const HostEntry& h) { calls << "host:" + h.name; });
        QObject::connect(&actions, &SidebarActions::connectConfig, &actions,
                         [this](const ConfigHost& c) { calls << "config:" + c.alias; });
        QObject::connect(&actions, &SidebarActions::quickConnect, &actions,
                         [this](const QString& text) { calls << "quick:" + text; });
        QObject::connect(&actions, &SidebarActions::edit, &actions,
                         [this](const std::optional<HostEntry>& h) {
                             // An empty optional is recorded as "<new>", which is how a request to
                             // create a host shows up in expected lists.
                             calls << "edit:" + (h ? h->name : QStringLiteral("<new>"));
                         });
    }
};

// Creates ~/.ssh first, because QFile cannot open a file whose directory is missing. Truncate
// makes a shorter second write replace a longer first one completely, with no leftover tail.
void writeSshConfig(const QByteArray& text) {
    QDir().mkpath(QDir::homePath() + "/.ssh");
    QFile file(QDir::homePath() + "/.ssh/config");
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

} // namespace

class TestSearchField : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs after every test function and after every data row. It removes the config written by
    // the reload test so that a store built later does not list its aliases.
    void cleanup() { QFile::remove(QDir::homePath() + "/.ssh/config"); }

    // Each row gives the stored entries, the typed text, the requests Return must emit and the
    // text left afterwards. Exactly one match connects to it and clears the field. Two or more
    // matches emit nothing and keep the text. No match sends the trimmed text to quick connect.
    void returnKey_data() {
        QTest::addColumn<QList<HostEntry>>("hosts");
        QTest::addColumn<QList<ConfigHost>>("configs");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QString>("queryAfter");
        const QList<HostEntry> two{host("web01", "web01.lan"), host("db01", "db01.lan")};
        const QList<ConfigHost> gateway{alias("gateway", "gw.lan")};
        // "WEB" finds web01 and nothing else, so matching ignores case.
        QTest::newRow("one saved host")
            << two << gateway << "WEB" << QStringList{"host:web01"} << "";
        QTest::newRow("one alias")
            << two << gateway << "gate" << QStringList{"config:gateway"} << "";
        // web01 and the alias webproxy both match "web". A match among hosts and a match among
        // aliases count together as two, so nothing is sent.
        QTest::newRow("one host and one alias")
            << two << QList<ConfigHost>{alias("webproxy")} << "web" << QStringList{} << "web";
        QTest::newRow("two hosts") << two << gateway << "01" << QStringList{} << "01";
        // The trim removes the tab and also the trailing U+3000 ideographic space, not only ASCII
        // blanks.
        QTest::newRow("none: trimmed text to quick connect")
            << two << gateway << " \t alice@example.com \u3000"
            << QStringList{"quick:alice@example.com"} << "";
        QTest::newRow("none: inner spaces kept")
            << two << gateway << "  ssh -p 2 h  " << QStringList{"quick:ssh -p 2 h"} << "";
        // With nothing stored, whitespace alone is not sent to quick connect, and the field keeps
        // the blanks untrimmed.
        QTest::newRow("spaces only, empty store")
            << QList<HostEntry>{} << QList<ConfigHost>{} << "  \t" << QStringList{} << "  \t";
        QTest::newRow("empty field, empty store")
            << QList<HostEntry>{} << QList<ConfigHost>{} << "" << QStringList{} << "";
        // An empty query matches every entry, so a store holding one entry connects to it on
        // Return.
        QTest::newRow("empty field, one entry")
            << QList<HostEntry>{host("only", "only.lan")} << QList<ConfigHost>{} << ""
            << QStringList{"host:only"} << "";
        // Spaces alone match the only alias just as an empty query would, and the field is cleared
        // afterwards.
        QTest::newRow("spaces only, one alias")
            << QList<HostEntry>{} << gateway << "   " << QStringList{"config:gateway"} << "";
    }
    void returnKey() {
        QFETCH(QList<HostEntry>, hosts);
        QFETCH(QList<ConfigHost>, configs);
        QFETCH(QString, typed);
        QFETCH(QStringList, calls);
        QFETCH(QString, queryAfter);
        HostStore store;
        store.setHosts(hosts);
        store.setConfigHosts(configs);
        SidebarActions actions;
        Recorder recorder;
        recorder.install(actions);
        SidebarView view(store, actions);
        auto* field = view.findChild<QLineEdit*>("searchField");
        QVERIFY(field);
        // setText puts the whole string, tab and U+3000 included, into the field in one change
        // instead of key by key.
        field->setText(typed);

        QTest::keyClick(field, Qt::Key_Return);

        QCOMPARE(recorder.calls, calls);
        QCOMPARE(view.query(), queryAfter);
        QCOMPARE(field->text(), queryAfter);
        // After a request has been sent, the cleared query must bring back every stored entry in
        // both filtered lists.
        if (queryAfter.isEmpty()) {
            QCOMPARE(view.filteredHosts().size(), hosts.size());
            QCOMPARE(view.filteredConfig().size(), configs.size());
        }
    }

    void typedCharactersFilterTheList() {
        HostStore store;
        store.setHosts({host("web01", "a"), host("db01", "b")});
        SidebarActions actions;
        SidebarView view(store, actions);
        auto* field = view.findChild<QLineEdit*>("searchField");
        // keyClicks types one character at a time. The query keeps the typed case, "DB", while it
        // still finds db01.
        QTest::keyClicks(field, "DB");
        QCOMPARE(view.query(), QStringLiteral("DB"));
        QCOMPARE(fixtures::titles(view.filteredHosts()), QStringList{"db01"});
        // The list model reports two rows for one matching host, so its row count is not the
        // number of matches.
        QCOMPARE(view.findChild<QAbstractItemView*>("hostList")->model()->rowCount(), 2);
    }

    void clearButtonOnlyWhileThereIsText() {
        HostStore store;
        SidebarActions actions;
        SidebarView view(store, actions);
        auto* field = view.findChild<QLineEdit*>("searchField");
        auto* clear = view.findChild<QToolButton*>("clearSearchButton");
        QVERIFY(clear);
        // The clear button starts hidden because the field starts empty.
        QVERIFY(clear->isHidden());
        QCOMPARE(field->placeholderText(), QStringLiteral("搜索，或输入 user@host 回车直连"));

        // A single space already counts as text for the clear button, because the check is made
        // before any trimming.
        QTest::keyClick(field, Qt::Key_Space);
        QVERIFY(!clear->isHidden());
        // Clicking clear empties the query, and the button hides again on its own.
        QTest::mouseClick(clear, Qt::LeftButton);
        QCOMPARE(view.query(), QString());
        QVERIFY(clear->isHidden());
    }

    void placeholderShowsWhole_data() {
        QTest::addColumn<int>("sidebarWidth");
        QTest::newRow("default width") << 240;
        QTest::newRow("widest") << 360;
    }
    // The hint has to fit, whole, in the rect the field draws it in, at both widths. hintFont may
    // shrink the text below the field's own font size but must never exceed it.
    void placeholderShowsWhole() {
        QFETCH(int, sidebarWidth);
        HostStore store;
        SidebarActions actions;
        SidebarView view(store, actions);
        view.resize(sidebarWidth, 400);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        auto* field = view.findChild<SearchField*>("searchField");
        QVERIFY(field);
        const QString hint = QStringLiteral("搜索，或输入 user@host 回车直连");
        QCOMPARE(field->placeholderText(), hint);
        // The tooltip repeats the hint, so the full wording can be read even apart from the
        // placeholder.
        QCOMPARE(field->toolTip(), hint);

        const QFont font = field->hintFont();
        // Fractional pixel width of the hint at the font it is actually drawn with. It is compared
        // with the width of hintRect.
        const qreal advance = QFontMetricsF(font).horizontalAdvance(hint);
        const QRect room = field->hintRect();
        QVERIFY2(
            advance <= room.width(),
            qPrintable(QStringLiteral("%1 px of hint in %2 px").arg(advance).arg(room.width())));
        QVERIFY(font.pointSizeF() <= field->font().pointSizeF());

        // Drawn once, whole, where the text goes; gone once there is text.
        const auto inkRight = [field] {
            const QImage image = field->grab().toImage();
            const QColor background = image.pixelColor(image.width() - 1, image.height() / 2);
            int right = -1;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (image.pixelColor(x, y) != background)
                        right = std::max(right, x);
            return right;
        };
        const int hintRight = inkRight();
        QVERIFY(hintRight <= room.right());
        // The ink has to stay inside the rect and reach almost the full measured width from its
        // left edge. For example, with room.left() at 8 and an advance of 180, the rightmost ink
        // must be at x 184 or beyond, so the hint is not elided.
        QVERIFY(hintRight >= room.left() + advance - 4);
        QTest::keyClick(field, Qt::Key_I);
        // Once "i" is typed the placeholder disappears. Only a narrow glyph and the cursor remain,
        // within 20 px of the text start.
        QVERIFY(inkRight() < room.left() + 20);
    }

    void countCoversTheWholeStore() {
        HostStore store;
        SidebarActions actions;
        SidebarView view(store, actions);
        auto* count = view.findChild<QLabel*>("hostCount");
        QVERIFY(count);
        // The label follows the store by itself: no call on the view is needed for the count to
        // change.
        QCOMPARE(count->text(), QStringLiteral("0 台"));

        store.setHosts({host("web", "a"), host("db", "b")});
        store.setConfigHosts({alias("gw")});
        // Two saved hosts plus one alias make 3. The count stays at 3 after the query "web", which
        // matches fewer rows, so the label counts the whole store and not the filter.
        QCOMPARE(count->text(), QStringLiteral("3 台"));
        view.setQuery("web");
        QCOMPARE(count->text(), QStringLiteral("3 台"));
    }

    void addButtonOpensTheEditorForANewHost() {
        HostStore store;
        SidebarActions actions;
        Recorder recorder;
        recorder.install(actions);
        SidebarView view(store, actions);
        auto* add = view.findChild<QToolButton*>("addHostButton");
        QVERIFY(add);
        QCOMPARE(add->toolTip(), QStringLiteral("添加主机 Ctrl+Shift+N"));
        QTest::mouseClick(add, Qt::LeftButton);
        // The add button asks for an editor with no host, which the recorder logs as "<new>".
        QCOMPARE(recorder.calls, QStringList{"edit:<new>"});
    }

    void reloadReadsTheConfigurationAgain() {
        // Written before the store and view exist, so the first read already sees both aliases.
        // beta is listed even though it has no HostName.
        writeSshConfig("Host alpha\n  HostName a.example.com\nHost beta\n");
        HostStore store;
        SidebarActions actions;
        SidebarView view(store, actions);
        auto* reload = view.findChild<QToolButton*>("reloadConfigButton");
        QVERIFY(reload);
        QCOMPARE(reload->toolTip(), QStringLiteral("重新读取 ~/.ssh/config"));
        QCOMPARE(fixtures::aliases(view.filteredConfig()), (QStringList{"alpha", "beta"}));
        QCOMPARE(view.findChild<QLabel*>("hostCount")->text(), QStringLiteral("2 台"));

        // Rewriting the file changes nothing on screen until reload is clicked. After the click,
        // the list and the count both drop to the one alias left.
        writeSshConfig("Host alpha\n  HostName a.example.com\n");
        QTest::mouseClick(reload, Qt::LeftButton);
        QCOMPARE(fixtures::aliases(view.filteredConfig()), QStringList{"alpha"});
        QCOMPARE(view.findChild<QLabel*>("hostCount")->text(), QStringLiteral("1 台"));
    }

    void focusRequestsMoveFocusIntoTheField() {
        HostStore store;
        store.setHosts({host("web", "a")});
        SidebarActions actions;
        SidebarView view(store, actions);
        view.show();
        // The window has to be active, or hasFocus stays false even after setFocus.
        QApplication::setActiveWindow(&view);
        QVERIFY(QTest::qWaitForWindowActive(&view));
        auto* field = view.findChild<QLineEdit*>("searchField");
        auto* list = view.findChild<QAbstractItemView*>("hostList");

        // Runs twice to show that focus moves on every request, not just the first one.
        for (int request = 0; request < 2; ++request) {
            list->setFocus();
            QVERIFY(list->hasFocus());
            actions.requestSearchFocus();
            QVERIFY(field->hasFocus());
        }
    }
};

KELVO_TEST_MAIN(TestSearchField)
#include "tst_searchfield.moc"
