// The list as a widget: overlays, double-click, and what survives a change of the store.
#include "DarkPalette.h"
#include "KelvoTest.h"
#include "SidebarFixtures.h"

#include "Sidebar/HostListModel.h"
#include "Sidebar/HostListView.h"
#include "Sidebar/RowIdentifiers.h"
#include "Sidebar/SidebarActions.h"
#include "Sidebar/SidebarView.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include <cmath>

using fixtures::alias;
using fixtures::host;

namespace {

QListView* listOf(SidebarView& view) {
    return view.findChild<QListView*>("hostList");
}

// Maps an identifier through the model's rowOf to an index in the list's single column.
QModelIndex indexOf(SidebarView& view, const QString& identifier) {
    auto* model = qobject_cast<HostListModel*>(listOf(view)->model());
    return model->index(model->rowOf(identifier));
}

QPoint centreOf(SidebarView& view, const QString& identifier) {
    return listOf(view)->visualRect(indexOf(view, identifier)).center();
}

// Opens the list's context menu at a point of its viewport and picks the item with that
// title; returns the titles the menu showed.
QStringList pickFromContextMenu(SidebarView& view, const QPoint& position, const QString& title) {
    QStringList shown;
    QTimer::singleShot(0, [&] {
        // pick names itself inside its body, so it can be handed back to the timer while it waits
        // for the popup.
        std::function<void()> pick = [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) {
                QTimer::singleShot(0, pick);
                return;
            }
            for (QAction* action : menu->actions()) {
                shown << (action->isSeparator() ? QStringLiteral("-") : action->text());
                if (action->text() == title)
                    menu->setActiveAction(action);
            }
            QTest::keyClick(menu, Qt::Key_Return);
        };
        pick();
    });
    QWidget* viewport = listOf(view)->viewport();
    QContextMenuEvent event(QContextMenuEvent::Mouse, position, viewport->mapToGlobal(position));
    QApplication::sendEvent(viewport, &event);
    return shown;
}

QStringList sorted(QStringList list) {
    list.sort();
    return list;
}

// WCAG relative luminance and contrast ratio.
double luminance(const QColor& color) {
    const auto channel = [](double c) {
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) +
           0.0722 * channel(color.blueF());
}

double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    // Gives the same ratio whichever colour comes first, from 1 for equal colours up to 21 for
    // black on white.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Composites top over an opaque bottom using top's alpha, and returns an opaque colour. For
// example, black at alpha 0.55 over white gives 0.45 on every channel.
QColor over(const QColor& top, const QColor& bottom) {
    const double a = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * a + bottom.redF() * (1 - a)),
                            float(top.greenF() * a + bottom.greenF() * (1 - a)),
                            float(top.blueF() * a + bottom.blueF() * (1 - a)));
}

// The pixel of the area that stands out most from the background: the ink of its text.
QColor inkOf(const QImage& image, const QRect& area, const QColor& background) {
    QColor ink = background;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Strictly greater, so the first pixel with the highest contrast is kept. A uniform
            // area returns the background itself.
            if (contrast(pixel, background) > contrast(ink, background))
                ink = pixel;
        }
    }
    return ink;
}

} // namespace

class TestSidebarView : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void emptyStoreShowsTheAddOverlayWhateverTheQuery() {
        HostStore store;
        SidebarActions actions;
        QStringList edits;
        QObject::connect(
            &actions, &SidebarActions::edit, &actions,
            [&](const std::optional<HostEntry>& h) { edits << (h ? h->name : "<new>"); });
        SidebarView view(store, actions);
        auto* empty = view.findChild<QWidget*>("emptyOverlay");
        auto* noMatch = view.findChild<QLabel*>("noMatchOverlay");
        QVERIFY(empty && noMatch);
        // With nothing stored, the empty overlay shows and the no-match label stays hidden.
        QVERIFY(!empty->isHidden());
        QVERIFY(noMatch->isHidden());
        QVERIFY(empty->findChild<QLabel*>()->text() == QStringLiteral("还没有主机"));

        view.setQuery("abc");
        // The empty overlay wins over the query: even "abc", which matches nothing, does not bring
        // up the no-match label while the store is empty.
        QVERIFY(!empty->isHidden());
        QVERIFY(noMatch->isHidden());

        auto* add = view.findChild<QPushButton*>("emptyAddHostButton");
        QCOMPARE(add->text(), QStringLiteral("添加主机"));
        QTest::mouseClick(add, Qt::LeftButton);
        QCOMPARE(edits, QStringList{"<new>"});

        store.setConfigHosts({alias("gw")});
        // One alias makes the store non-empty. The query "abc" still set now matches nothing, so
        // the no-match label replaces the empty overlay.
        QVERIFY(empty->isHidden());
        QVERIFY(!noMatch->isHidden());
    }

    void noMatchOverlayShowsTheQueryAsTyped_data() {
        QTest::addColumn<QString>("query");
        QTest::newRow("user@host") << "root@web.lan";
        // Checks that the blanks around the text survive and that "%" is not treated as a
        // placeholder.
        QTest::newRow("percent and spaces") << "  100% ";
        QTest::newRow("markup stays text") << "<b>x</b>";
    }
    void noMatchOverlayShowsTheQueryAsTyped() {
        QFETCH(QString, query);
        HostStore store;
        store.setHosts({host("web", "web.lan", {}, "root")});
        SidebarActions actions;
        SidebarView view(store, actions);
        auto* noMatch = view.findChild<QLabel*>("noMatchOverlay");
        view.setQuery(query);
        QVERIFY(!noMatch->isHidden());
        QVERIFY(view.findChild<QWidget*>("emptyOverlay")->isHidden());
        // The query is appended unchanged, blanks included. PlainText keeps "<b>" from being read
        // as markup.
        QCOMPARE(noMatch->text(), "回车直连 " + query);
        QCOMPARE(noMatch->textFormat(), Qt::PlainText);

        view.setQuery("web");
        QVERIFY(noMatch->isHidden());
    }

    void noMatchOverlayWrapsOnlyWhatDoesNotFit_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("oneLine");
        QTest::newRow("host and port fit one line") << "nomatch:2222" << true;
        QTest::newRow("user@host fits one line") << "root@web.lan" << true;
        QTest::newRow("a query wider than the list wraps")
            << "deploy@very-long-host-name.internal.example.com:2222" << false;
    }
    void noMatchOverlayWrapsOnlyWhatDoesNotFit() {
        QFETCH(QString, query);
        QFETCH(bool, oneLine);
        HostStore store;
        store.setHosts({host("web", "web.lan")});
        SidebarActions actions;
        SidebarView view(store, actions);
        view.resize(240, 400);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.setQuery(query);
        // Forces the layout to set geometry now, so the label's size is final before it is
        // measured.
        view.layout()->activate();
        auto* noMatch = view.findChild<QLabel*>("noMatchOverlay");
        QVERIFY(noMatch->isVisible());
        // Wide enough for the whole hint exactly when the list is, and as high as its lines.
        const int textWidth = QFontMetrics(noMatch->font()).horizontalAdvance(noMatch->text());
        // The label has to be wide enough for the whole text exactly when the row says it fits on
        // one line. A wider query wraps instead of widening the label.
        QCOMPARE(noMatch->contentsRect().width() >= textWidth, oneLine);
        // However the text wraps, the label is at least as tall as its wrapped lines need.
        QVERIFY(noMatch->height() >= noMatch->heightForWidth(noMatch->width()));
        // Inside the list, whatever its length.
        const QRect list = listOf(view)->geometry();
        QVERIFY(list.contains(noMatch->geometry()));
    }

    void doubleClickConnectsTheRowsConcerned() {
        HostStore store;
        const HostEntry a = host("a", "a.lan"), b = host("b", "b.lan"), c = host("c", "c.lan");
        store.setHosts({a, b, c});
        store.setConfigHosts({alias("gw")});
        SidebarActions actions;
        QStringList calls;
        QObject::connect(&actions, &SidebarActions::connectHost, &actions,
                         [&](const HostEntry& h) { calls << h.name; });
        QObject::connect(&actions, &SidebarActions::connectConfig, &actions,
                         [&](const ConfigHost& cfg) { calls << cfg.alias; });
        SidebarView view(store, actions);
        view.resize(300, 500);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QWidget* viewport = listOf(view)->viewport();
        const QString idA = RowIdentifiers::forHost(a);
        const QString idC = RowIdentifiers::forHost(c);

        QTest::mouseClick(viewport, Qt::LeftButton, {}, centreOf(view, idA));
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, centreOf(view, idC));
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, centreOf(view, "c:gw"));
        // The three Ctrl-clicks leave a selection of two hosts and one alias.
        QCOMPARE(view.selection(), (QSet<QString>{idA, idC, "c:gw"}));

        // A double-click is a click followed by a double-click event on the same spot.
        QTest::mouseClick(viewport, Qt::LeftButton, {}, centreOf(view, idC));
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, centreOf(view, idC));
        // The plain click on c that comes before the double-click leaves the selection intact, and
        // the double-click connects every selected row. The names are sorted because emission
        // order is not fixed.
        QCOMPARE(sorted(calls), (QStringList{"a", "c", "gw"}));
        QCOMPARE(view.selection(), (QSet<QString>{idA, idC, "c:gw"}));

        calls.clear();
        const QString idB = RowIdentifiers::forHost(b);
        QTest::mouseClick(viewport, Qt::LeftButton, {}, centreOf(view, idB));
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, centreOf(view, idB));
        QCOMPARE(calls, QStringList{"b"});
        // A click on b, which was not selected, first makes b the only selection, so the
        // double-click connects b alone.
        QCOMPARE(view.selection(), QSet<QString>{idB});
    }

    void returnInTheListConnectsTheSelection() {
        HostStore store;
        const HostEntry a = host("a", "a.lan"), b = host("b", "b.lan");
        store.setHosts({a, b});
        SidebarActions actions;
        QStringList calls;
        QObject::connect(&actions, &SidebarActions::connectHost, &actions,
                         [&](const HostEntry& h) { calls << h.name; });
        SidebarView view(store, actions);
        QListView* list = listOf(view);
        QTest::keyClick(list, Qt::Key_Return);
        // Return with nothing selected connects nothing.
        QCOMPARE(calls, QStringList{});
        list->selectAll();
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(sorted(calls), (QStringList{"a", "b"}));
    }

    void contextMenuOnTheList() {
        HostStore store;
        const HostEntry a = host("a", "a.lan");
        store.setHosts({a});
        store.setReadOnly(true);
        SidebarActions actions;
        QStringList edits;
        QObject::connect(
            &actions, &SidebarActions::edit, &actions,
            [&](const std::optional<HostEntry>& h) { edits << (h ? h->name : "<new>"); });
        SidebarView view(store, actions);
        view.resize(300, 400);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        // A point 5 px inside the bottom-left corner of the viewport, below the single row, so the
        // menu is built for no row.
        const QPoint below = listOf(view)->viewport()->rect().bottomLeft() + QPoint(5, -5);
        QCOMPARE(pickFromContextMenu(view, below, "添加主机…"), QStringList{"添加主机…"});
        QCOMPARE(edits, QStringList{"<new>"});

        const QPoint row = centreOf(view, RowIdentifiers::forHost(a));
        QCOMPARE(pickFromContextMenu(view, row, "复制一份"),
                 (QStringList{"连接", "编辑…", "复制一份", "复制 SSH 命令", "-", "删除"}));
        // The copy gets the original's title followed by "副本", and the list gains a row for it.
        QCOMPARE(fixtures::titles(store.hosts()), (QStringList{"a", "a 副本"}));
        QCOMPARE(listOf(view)->model()->rowCount(), 3);
    }

    void selectionSurvivesStoreChangesAndFiltering() {
        HostStore store;
        const HostEntry a = host("alpha", "a.lan"), b = host("beta", "b.lan");
        store.setHosts({a, b});
        SidebarActions actions;
        SidebarView view(store, actions);
        const QString idA = RowIdentifiers::forHost(a), idB = RowIdentifiers::forHost(b);
        QListView* list = listOf(view);
        list->selectionModel()->select(indexOf(view, idB), QItemSelectionModel::ClearAndSelect);
        QCOMPARE(view.selection(), QSet<QString>{idB});

        HostEntry renamed = a;
        renamed.name = "aardvark";
        // upsert replaces a by id under a new name. The alias then adds a new section. Neither
        // change moves the selection off b's identifier.
        store.upsert(renamed);
        store.setConfigHosts({alias("gw")});
        QCOMPARE(view.selection(), QSet<QString>{idB});
        QVERIFY(list->selectionModel()->isSelected(indexOf(view, idB)));
        QCOMPARE(list->selectionModel()->selectedRows().size(), 1);

        // Hidden by the search, the row stays selected and comes back selected.
        view.setQuery("aard");
        QCOMPARE(view.selection(), QSet<QString>{idB});
        // Filtering hides b's row, so the selection model holds no rows, but the view still
        // reports b as selected. Clearing the query restores b's row as selected.
        QVERIFY(list->selectionModel()->selectedRows().isEmpty());
        view.setQuery({});
        QVERIFY(list->selectionModel()->isSelected(indexOf(view, idB)));
    }

    void scrollPositionSurvivesAStoreChange() {
        HostStore store;
        QList<HostEntry> hosts;
        for (int i = 0; i < 200; ++i)
            hosts.append(host(QString("host%1").arg(i, 3, 10, QChar('0')), "x.lan"));
        store.setHosts(hosts);
        SidebarActions actions;
        SidebarView view(store, actions);
        view.resize(300, 400);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QListView* list = listOf(view);
        list->scrollTo(indexOf(view, RowIdentifiers::forHost(hosts[100])),
                       QAbstractItemView::PositionAtTop);
        // The row under a point 1 px below the viewport top is the first visible one.
        const QModelIndex topBefore = list->indexAt(QPoint(5, 1));
        const QString topId = topBefore.data(HostListModel::RowIdRole).toString();
        QVERIFY(!topId.isEmpty());

        // A host added at the top of the list pushes every row down by one.
        store.setHosts(QList<HostEntry>{host("aaa", "new.lan")} + hosts);
        QCOMPARE(list->indexAt(QPoint(5, 1)).data(HostListModel::RowIdRole).toString(), topId);
        // A scroll value above 0 shows the position was kept rather than reset to the start.
        QVERIFY(list->verticalScrollBar()->value() > 0);
    }

    void sectionHeadersAreDrawnInTheSecondaryColour_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void sectionHeadersAreDrawnInTheSecondaryColour() {
        QFETCH(bool, dark);
        HostStore store;
        store.setHosts({host("web", "web.lan"), host("db", "db.lan", "生产")});
        store.setConfigHosts({alias("gw")});
        SidebarActions actions;
        SidebarView view(store, actions);
        if (dark)
            view.setPalette(kelvo::test::darkPalette());
        view.resize(240, 400);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QListView* list = listOf(view);
        const QPalette& palette = list->viewport()->palette();
        const QColor background = palette.color(QPalette::Active, QPalette::Window);
        // Secondary text is WindowText at 55% alpha over Window. That blend has to keep a contrast
        // ratio above 4.0 with the background in both palettes.
        QColor secondary = palette.color(QPalette::Active, QPalette::WindowText);
        secondary.setAlphaF(0.55f);
        const QColor expected = over(secondary, background);
        QVERIFY(contrast(expected, background) > 4.0);

        const QImage image = list->viewport()->grab().toImage();
        const QStringList headers{"主机", "生产", "~/.ssh/config"};
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            const QModelIndex index = list->model()->index(row, 0);
            if (index.data(HostListModel::KindRole).toInt() != int(HostListModel::Kind::Header))
                continue;
            QVERIFY(headers.contains(index.data().toString()));
            const QColor ink = inkOf(image, list->visualRect(index), background);
            // Each header's strongest pixel has to come within 0.5 of the expected contrast ratio,
            // so headers drawn in full-strength text colour or much fainter both fail.
            QVERIFY2(qAbs(contrast(ink, background) - contrast(expected, background)) < 0.5,
                     qPrintable(index.data().toString() + ": " + ink.name() + " instead of " +
                                expected.name()));
        }
    }

    void sectionHeadersAreAsTallAsALabelOfTheInterfaceFont() {
        HostStore store;
        store.setHosts({host("web", "web.lan"), host("db", "db.lan", "生产")});
        store.setConfigHosts({alias("gw")});
        SidebarActions actions;
        SidebarView view(store, actions);
        view.resize(240, 400);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QListView* list = listOf(view);
        int headers = 0;
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            const QModelIndex index = list->model()->index(row, 0);
            if (index.data(HostListModel::KindRole).toInt() != int(HostListModel::Kind::Header))
                continue;
            ++headers;
            QLabel label(index.data().toString());
            label.setFont(list->font());
            // The header's text area: its row without the gaps above and below the text.
            const int textHeight = list->visualRect(index).height() - 8 - 2;
            QVERIFY2(textHeight >= label.sizeHint().height(),
                     qPrintable(QStringLiteral("%1: %2 px for a label of %3 px")
                                    .arg(index.data().toString())
                                    .arg(textHeight)
                                    .arg(label.sizeHint().height())));
        }
        // One header per section: saved hosts, the host's group, and the ssh config aliases.
        QCOMPARE(headers, 3);
    }

    void contextMenuRowsFollowTheSelection() {
        HostStore store;
        const HostEntry a = host("a", "a.lan"), b = host("b", "b.lan"), c = host("c", "c.lan");
        store.setHosts({a, b, c});
        SidebarActions actions;
        SidebarView view(store, actions);
        const QString idA = RowIdentifiers::forHost(a), idB = RowIdentifiers::forHost(b);
        auto* list = qobject_cast<HostListView*>(listOf(view));
        QVERIFY(list);
        list->selectionModel()->select(indexOf(view, idA), QItemSelectionModel::ClearAndSelect);
        list->selectionModel()->select(indexOf(view, idB), QItemSelectionModel::Select);

        // A selected row concerns the whole selection, so a menu opened on a gives both a and b.
        QCOMPARE(list->idsConcerning(indexOf(view, idA)), (QSet<QString>{idA, idB}));
        const QString idC = RowIdentifiers::forHost(c);
        // An unselected row concerns only itself, even while other rows are selected.
        QCOMPARE(list->idsConcerning(indexOf(view, idC)), QSet<QString>{idC});
        // The model's first row and an invalid index concern no row at all.
        QCOMPARE(list->idsConcerning(list->model()->index(0, 0)), QSet<QString>{});
        QCOMPARE(list->idsConcerning({}), QSet<QString>{});
        // A menu built from the two selected hosts opens with connect-all for both.
        QCOMPARE(view.menu(list->idsConcerning(indexOf(view, idB))).first().title,
                 QStringLiteral("全部连接（2）"));
    }
};

KELVO_TEST_MAIN(TestSidebarView)
#include "tst_sidebarview.moc"
