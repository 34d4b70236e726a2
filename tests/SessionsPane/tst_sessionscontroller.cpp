/*
 * Drives SessionsController, the tab pane, inside a real, shown and active top-level window:
 * opening, selecting and closing sessions, the tab strip's items, its scrolling and its
 * indicators, the placeholder shown with no tabs, key handling in ended tabs, and how font and
 * window size reach every tab's terminal. Each test builds a Window that puts a fixed-width
 * QLineEdit beside the pane and records every titleChanged value, so the tests can see whether a
 * selection was announced. init selects LocalShell's sleeping shell before each test, and tests
 * that need a child that ends by itself switch to the exiting one first. The test holds the same
 * shared_ptr sessions as the pane, looks up the pane's TerminalView for each with view(), and
 * watches it through QPointer to see when the pane deletes it.
 */
#include "KelvoTest.h"
#include "LocalShell.h"

#include "Models/Prefs.h"
#include "Sessions/Session.h"
#include "SessionsPane/NSHostingPlaceholder.h"
#include "SessionsPane/SessionsController.h"
#include "SessionsPane/TabItemView.h"
#include "SessionsPane/TabStrip.h"
#include "SessionsPane/TerminalContainer.h"
#include "SessionsPane/Theme.h"
#include "Terminal/Terminal.h"
#include "TerminalView/TerminalView.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QToolButton>
#include <limits>

namespace {

// Records the keys pressed in one widget that got past the application's filters.
class KeySpy : public QObject {
public:
    // The filter is installed on the target itself, so it sees each key press the widget receives
    // after any application-level filters have let it through.
    explicit KeySpy(QWidget* target) { target->installEventFilter(this); }
    QList<int> keys;

protected:
    // Always returns false, so it only records: the key still reaches the widget and the test can
    // check both sides.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress)
            keys.append(static_cast<QKeyEvent*>(event)->key());
        return false;
    }
};

// Looks a child up by objectName, as the strip's scroll indicators are found; gives null when no
// child has that name.
QWidget* indicator(QWidget* strip, const char* name) {
    return strip->findChild<QWidget*>(QString::fromLatin1(name));
}

} // namespace

class SessionsControllerTest : public QObject {
    Q_OBJECT

    // A top-level window with a search field on the left and the pane on the right.
    struct Window {
        // The window owns the layout and, through it, both the search field and the pane, so all
        // of them go when a Window leaves its scope.
        QWidget window;
        QLineEdit* search;
        // Created without a parent but reparented by the layout to the window, which deletes it.
        SessionsController* pane;
        // Every title the pane has announced, in order; tests compare it, its last entry or its
        // size to tell whether a selection change was reported.
        QStringList titles;

        explicit Window(int width = 900) {
            auto* layout = new QHBoxLayout(&window);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSpacing(0);
            search = new QLineEdit;
            search->setFixedWidth(120);
            pane = new SessionsController;
            // The pane is the context object, so the recording stops with the pane's own
            // destruction.
            QObject::connect(pane, &SessionsController::titleChanged, pane,
                             [this](const QString& title) { titles.append(title); });
            layout->addWidget(search);
            layout->addWidget(pane, 1);
            // With no margins or spacing the pane gets the width left by the 120-pixel search
            // field: 900 gives 780, and Window(600 + 120) gives exactly 600, as
            // manyTabsKeepTheCurrentOneInView checks.
            window.resize(width, 500);
        }

        // Activation matters because several tests check QApplication::focusWidget and send keys,
        // which only arrive in the active window.
        bool showActive() {
            window.show();
            QApplication::setActiveWindow(&window);
            return QTest::qWaitForWindowActive(&window);
        }

        // start decides whether pane->open also starts the child; the session is returned so the
        // test shares it with the pane.
        std::shared_ptr<Session> open(const QString& title, bool start = false) {
            auto session = Session::create(title, Session::Kind::local());
            pane->open(session, start);
            return session;
        }

        // Titles run "tab 0" to "tab N-1", none started; as open() shows, each newly opened tab
        // becomes current, so the last one ends up selected.
        void openMany(int count) {
            for (int i = 0; i < count; ++i)
                open(QStringLiteral("tab %1").arg(i));
        }

        // Order comes from the strip's items; an item that is not a TabItemView would appear here
        // as null.
        QList<TabItemView*> tabs() const {
            QList<TabItemView*> items;
            for (QWidget* item : pane->findChild<TabStrip*>()->items())
                items.append(qobject_cast<TabItemView*>(item));
            return items;
        }

        QStringList tabTitles() const {
            QStringList result;
            for (TabItemView* tab : tabs())
                result.append(tab->session()->title());
            return result;
        }

        // Yields -1 when there is no current session, since indexOf finds nothing.
        int currentIndex() const { return int(pane->sessions().indexOf(pane->current())); }

        NSHostingPlaceholder* placeholder() const {
            return pane->findChild<NSHostingPlaceholder*>();
        }
    };

    // An ended tab, current, with keyboard focus in its terminal.
    static std::shared_ptr<Session> openEnded(Window& w) {
        // Switched before opening so that this session's child ends soon by itself.
        LocalShell::useExiting();
        auto session = w.open(QStringLiteral("ended"), true);
        // Run in a void lambda because QTRY_VERIFY returns without a value on failure, which a
        // function returning a shared_ptr cannot do; it polls until the child has ended.
        [&] { QTRY_VERIFY(!session->running()); }();
        return session;
    }

private Q_SLOTS:
    // Runs before every test, so each one starts from the sleeping shell unless it picks another.
    void init() { LocalShell::useSleeping(); }

    // With no tabs the placeholder is shown, centred within one pixel of its parent, with its two
    // text labels in order and a 40 by 40 icon, over a container filled with the theme's
    // background.
    void emptyState() {
        Window w;
        QVERIFY(w.showActive());
        QVERIFY(w.pane->sessions().isEmpty());
        QVERIFY(!w.pane->current());
        QVERIFY(w.tabs().isEmpty());
        NSHostingPlaceholder* placeholder = w.placeholder();
        QVERIFY(placeholder->isVisible());
        const QRect area = placeholder->parentWidget()->rect();
        QVERIFY(qAbs(placeholder->geometry().center().x() - area.center().x()) <= 1);
        QVERIFY(qAbs(placeholder->geometry().center().y() - area.center().y()) <= 1);
        QCOMPARE(NSHostingPlaceholder::hintText(),
                 QStringLiteral("Ctrl+Shift+N 添加主机　·　Ctrl+Shift+T 本地终端　·　Ctrl+Shift+L "
                                "快速连接"));
        QStringList texts;
        const QLabel* icon = nullptr;
        // Labels are told apart by pixmap: the one carrying a pixmap is the icon, every other one
        // adds its text in child order.
        for (const QLabel* label : placeholder->findChildren<QLabel*>()) {
            if (label->pixmap().isNull())
                texts.append(label->text());
            else
                icon = label;
        }
        QCOMPARE(texts, (QStringList{QStringLiteral("双击左侧主机连接"),
                                     NSHostingPlaceholder::hintText()}));
        QVERIFY(icon);
        QCOMPARE(icon->pixmap().deviceIndependentSize(), QSizeF(40, 40));

        auto* container = w.pane->findChild<TerminalContainer*>();
        QVERIFY(container->autoFillBackground());
        QCOMPARE(container->palette().color(QPalette::Window), Theme::background());
    }

    // The button does not open a session itself; it emits newLocalTerminalRequested, and the slot
    // connected here opens and starts one.
    void newTerminalButton() {
        Window w;
        QVERIFY(w.showActive());
        auto* button = w.pane->findChild<QToolButton*>(QStringLiteral("newTerminalButton"));
        QVERIFY(button);
        QCOMPARE(button->toolTip(), QStringLiteral("新建本地终端 Ctrl+Shift+T"));
        QCOMPARE(button->width(), 24);
        QObject::connect(w.pane, &SessionsController::newLocalTerminalRequested, w.pane, [&] {
            w.pane->open(Session::create(QStringLiteral("本地"), Session::Kind::local()), true);
        });
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(w.tabTitles(), QStringList{QStringLiteral("本地")});
        QVERIFY(w.pane->current()->running());
        // Opening the first tab made it current and announced its title exactly once.
        QCOMPARE(w.titles, QStringList{QStringLiteral("本地")});
    }

    void open_data() {
        QTest::addColumn<bool>("start");
        QTest::newRow("without start") << false;
        QTest::newRow("started") << true;
    }

    void open() {
        QFETCH(bool, start);
        Window w;
        QVERIFY(w.showActive());
        // The first tab is always started, so the test can show a hidden tab keeps running whether
        // or not the second one is.
        auto first = w.open(QStringLiteral("first"), true);
        auto session = w.open(QStringLiteral("second"), start);

        QCOMPARE(w.pane->sessions().size(), 2);
        QCOMPARE(w.pane->current(), session);
        QCOMPARE(session->running(), start);
        QCOMPARE(w.tabTitles(), (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
        TabItemView* tab = w.tabs().last();
        QVERIFY(tab->isSelected());
        QVERIFY(!w.tabs().first()->isSelected());
        // Green for a running session, grey for one not running; these two colours recur
        // throughout the tests.
        QCOMPARE(tab->dotColor(), start ? QColor(52, 199, 89) : QColor(142, 142, 147));
        QCOMPARE(w.titles, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));

        TerminalView* view = w.pane->view(*session);
        QVERIFY(view->isVisible());
        QVERIFY(!w.pane->view(*first)->isVisible());
        QVERIFY(first->running()); // hidden tabs keep running
        QVERIFY(!w.placeholder()->isVisible());
        // Opening moves keyboard focus into the new tab's terminal view.
        QCOMPARE(QApplication::focusWidget(), view);
        const QRect container = view->parentWidget()->rect();
        // The view sits 6 pixels in from the left, 4 from the top and 2 from the bottom of its
        // container, and a hidden tab's view shares the same geometry.
        QCOMPARE(view->geometry(), container.adjusted(6, 4, 0, -2));
        QCOMPARE(w.pane->view(*first)->geometry(), view->geometry());
    }

    // Opened in a pane not laid out yet, a session's terminal has the size of an 800 × 500
    // view in the theme's font: the size a child started then begins with.
    void openMakesAThemedViewOfTheSessionsTerminal() {
        // Set before the pane exists, so the view is made with 13 points.
        Prefs::setFontSize(13);
        Window w;
        // Opened before the window is shown, so the pane has no laid-out size yet.
        auto session = w.open(QStringLiteral("made"));
        TerminalView* view = w.pane->view(*session);
        QVERIFY(view);
        QCOMPARE(view->terminal(), session->terminal());
        QCOMPARE(view->terminalFont().family(), Theme::terminalFont().family());
        QCOMPARE(view->terminalFont().pointSizeF(), 13.0);

        // Reference size: a standalone terminal whose view is 800 by 500 with the theme applied;
        // the session's terminal must already hold exactly these counts and pixel sizes.
        Terminal alone;
        TerminalView sized(&alone);
        sized.resize(800, 500);
        Theme::apply(&sized);
        const WindowSize expected = alone.windowSize();
        const WindowSize made = session->terminal()->windowSize();
        QCOMPARE(made.columns, expected.columns);
        QCOMPARE(made.rows, expected.rows);
        QCOMPARE(made.pixelWidth, expected.pixelWidth);
        QCOMPARE(made.pixelHeight, expected.pixelHeight);
        QVERIFY(made.columns != 80 || made.rows != 24);
    }

    void stateChangesRecolourTheTab() {
        Window w;
        QVERIFY(w.showActive());
        LocalShell::useExiting();
        auto session = w.open(QStringLiteral("short"), true);
        QCOMPARE(w.tabs().first()->dotColor(), QColor(52, 199, 89));
        QTRY_VERIFY(!session->running());
        QCOMPARE(w.tabs().first()->dotColor(), QColor(142, 142, 147));
        QVERIFY(w.tabs().first()->isSelected());
        QCOMPARE(w.pane->current(), session); // an end never changes the selection
        // One title from the opening only; neither the start nor the end announced a title.
        QCOMPARE(w.titles.size(), 1);
    }

    // Opening, selecting, a session's start and end, and closing another tab keep every tab
    // item; only the closed tab's item goes.
    void tabItemsLiveAsLongAsTheirTab() {
        Window w;
        QVERIFY(w.showActive());
        w.openMany(3);
        const QList<TabItemView*> opened = w.tabs();
        // QPointer turns null when its item is deleted, which is how the last check sees the
        // closed tab's item go and the others stay.
        const QList<QPointer<TabItemView>> items(opened.begin(), opened.end());
        const QList<std::shared_ptr<Session>> sessions = w.pane->sessions();
        // An enter event at (5, 5) marks item 0 as hovered; the flag survives only if the same
        // widget object is kept.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(items.at(0), &enter);

        w.pane->selectIndex(1);
        QCOMPARE(w.tabs(), (QList<TabItemView*>{items.at(0), items.at(1), items.at(2)}));
        QVERIFY(items.at(1)->isSelected());
        QVERIFY(!items.at(2)->isSelected());
        QVERIFY(items.at(0)->hovering()); // a rebuilt tab would have forgotten the pointer

        LocalShell::useExiting();
        // Started on the session directly rather than through the pane; the tab's dot still
        // follows its state.
        sessions.at(2)->start();
        QCOMPARE(items.at(2)->dotColor(), QColor(52, 199, 89));
        QTRY_VERIFY(!sessions.at(2)->running());
        QCOMPARE(items.at(2)->dotColor(), QColor(142, 142, 147));

        // Item 1 is current, so closing item 0 must leave the selection where it is.
        w.pane->close(sessions.at(0));
        QCOMPARE(w.tabs(), (QList<TabItemView*>{items.at(1), items.at(2)}));
        QVERIFY(items.at(1)->isSelected());
        // Polled because the item's deletion may happen later in the event loop.
        QTRY_VERIFY(!items.at(0));
    }

    void close_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("closed");
        QTest::addColumn<int>("expected"); // index before the close; -1: none

        // A closed current tab passes the selection to its right neighbour (1 gives 2, 0 gives 1)
        // or to its left one when it was last (2 gives 1); closing any other tab keeps the current
        // one.
        QTest::newRow("current in the middle") << 3 << 1 << 1 << 2;
        QTest::newRow("current first") << 3 << 0 << 0 << 1;
        QTest::newRow("current last") << 3 << 2 << 2 << 1;
        QTest::newRow("only tab") << 1 << 0 << 0 << -1;
        QTest::newRow("left of current") << 3 << 1 << 0 << 1;
        QTest::newRow("right of current") << 3 << 1 << 2 << 1;
    }

    void close() {
        QFETCH(int, count);
        QFETCH(int, current);
        QFETCH(int, closed);
        QFETCH(int, expected);
        Window w;
        QVERIFY(w.showActive());
        w.openMany(count);
        const QList<std::shared_ptr<Session>> before = w.pane->sessions();
        w.pane->selectIndex(current);
        const QStringList titlesBefore = w.titles;
        // Watched so the test sees the pane delete the closed tab's view.
        const QPointer<TerminalView> closedView = w.pane->view(*before.at(closed));
        QVERIFY(closedView);

        w.pane->close(before.at(closed));

        QCOMPARE(w.pane->sessions().size(), count - 1);
        QVERIFY(!w.pane->sessions().contains(before.at(closed)));
        QVERIFY(!w.tabTitles().contains(before.at(closed)->title()));
        QCOMPARE(w.tabs().size(), count - 1);
        // Closing ends the session even though the test still holds a reference to it.
        QVERIFY(before.at(closed)->ended());
        QVERIFY(!closedView); // the pane's view goes with the tab; the session keeps its terminal
        QVERIFY(!w.pane->view(*before.at(closed)));

        // The last tab was closed: no current session, the placeholder is back, and exactly one
        // more title, the pane's fixed one for the empty state, was announced.
        if (expected < 0) {
            QVERIFY(!w.pane->current());
            QVERIFY(w.placeholder()->isVisible());
            QCOMPARE(w.titles.last(), QStringLiteral("澜栖"));
            QCOMPARE(w.titles.size(), titlesBefore.size() + 1);
            return;
        }
        const std::shared_ptr<Session> successor = before.at(expected);
        QCOMPARE(w.pane->current(), successor);
        QVERIFY(w.pane->view(*successor)->isVisible());
        QCOMPARE(QApplication::focusWidget(), w.pane->view(*successor));
        QVERIFY(w.tabs().at(w.currentIndex())->isSelected());
        // A new title is announced only when the current tab changed.
        if (closed == current) {
            QCOMPARE(w.titles, titlesBefore + QStringList{successor->title()});
        } else {
            QCOMPARE(w.titles, titlesBefore);
        }
    }

    void closeRunningEndsTheChild() {
        Window w;
        QVERIFY(w.showActive());
        auto session = w.open(QStringLiteral("busy"), true);
        // Started, so the close must deal with a live child.
        QVERIFY(session->running());
        // A signal sent before the child has set up its own handlers would run this test
        // process's handlers in the child.
        QTRY_VERIFY(session->terminal()->bufferText().contains(QStringLiteral("ready")));

        w.pane->close(session);
        // The tab is removed and the session marked ended at once, while the child itself stops
        // only later.
        QVERIFY(w.tabs().isEmpty());
        QVERIFY(session->ended());
        QVERIFY(w.placeholder()->isVisible());

        // The child's end arrives asynchronously after the close.
        QTRY_VERIFY(!session->running());
        // The end line names the key of the window's close-tab command.
        QVERIFY(session->terminal()->bufferText().contains(
            QStringLiteral("[会话已结束（被中断）· 回车重新连接 · Ctrl+Shift+W 关闭]")));
        QVERIFY(w.tabs().isEmpty()); // the late end does not bring the tab back
    }

    // Closing a session the pane never opened, or a null one, is ignored: no tab goes, no title is
    // announced and the stranger is not ended.
    void closeWhatIsNotOpen() {
        Window w;
        QVERIFY(w.showActive());
        w.openMany(2);
        const QStringList titles = w.titles;
        auto stranger = Session::create(QStringLiteral("stranger"), Session::Kind::local());
        w.pane->close(stranger);
        w.pane->close(nullptr);
        QCOMPARE(w.pane->sessions().size(), 2);
        QCOMPARE(w.titles, titles);
        QVERIFY(!stranger->ended());
    }

    void selectIndex_data() {
        QTest::addColumn<qint64>("index");
        QTest::addColumn<int>("expected");
        // selectIndex takes a qint64; indices past the end, up to the largest qint64, land on the
        // last tab, 2 of 3.
        QTest::newRow("first") << qint64(0) << 0;
        QTest::newRow("middle") << qint64(1) << 1;
        QTest::newRow("last") << qint64(2) << 2;
        QTest::newRow("past the end") << qint64(7) << 2;
        QTest::newRow("largest") << std::numeric_limits<qint64>::max() << 2;
    }

    void selectIndex() {
        QFETCH(qint64, index);
        QFETCH(int, expected);
        Window w;
        QVERIFY(w.showActive());
        w.openMany(3);
        // Starting from tab 0 with titles cleared leaves exactly the one title from the call
        // below, even in the "first" row where the tab does not change.
        w.pane->selectIndex(0);
        w.titles.clear();
        w.pane->selectIndex(index);
        QCOMPARE(w.currentIndex(), expected);
        QCOMPARE(w.titles, QStringList{QStringLiteral("tab %1").arg(expected)});
        QCOMPARE(QApplication::focusWidget(), w.pane->view(*w.pane->current()));
        // Only the selected tab's view is visible.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(w.pane->view(*w.pane->sessions().at(i))->isVisible(), i == expected);
    }

    // Never shown and without tabs: both kinds of selection do nothing and announce nothing.
    void selectWithoutTabs() {
        Window w;
        w.pane->selectIndex(3);
        w.pane->selectRelative(1);
        QVERIFY(!w.pane->current());
        QVERIFY(w.titles.isEmpty());
    }

    void selectRelative_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("from");
        QTest::addColumn<qint64>("offset");
        QTest::addColumn<int>("expected");
        // The offset wraps around the tab count: from 2 plus 1 among 3 gives 0, from 0 minus 1
        // gives 2, and a single tab stays on itself either way.
        QTest::newRow("next") << 3 << 0 << qint64(1) << 1;
        QTest::newRow("previous") << 3 << 2 << qint64(-1) << 1;
        QTest::newRow("next wraps to the first") << 3 << 2 << qint64(1) << 0;
        QTest::newRow("previous wraps to the last") << 3 << 0 << qint64(-1) << 2;
        QTest::newRow("single tab") << 1 << 0 << qint64(1) << 0;
        QTest::newRow("single tab backwards") << 1 << 0 << qint64(-1) << 0;
    }

    void selectRelative() {
        QFETCH(int, count);
        QFETCH(int, from);
        QFETCH(qint64, offset);
        QFETCH(int, expected);
        Window w;
        QVERIFY(w.showActive());
        w.openMany(count);
        w.pane->selectIndex(from);
        w.titles.clear();
        w.pane->selectRelative(offset);
        QCOMPARE(w.currentIndex(), expected);
        // Reported again even when the same tab stays current.
        QCOMPARE(w.titles, QStringList{QStringLiteral("tab %1").arg(expected)});
    }

    void tabClicks() {
        Window w;
        QVERIFY(w.showActive());
        w.openMany(3);
        const QList<std::shared_ptr<Session>> sessions = w.pane->sessions();

        // (60, 17) lies inside the 34-pixel-high tab; the press alone selects it and moves focus
        // to its view.
        QTest::mousePress(w.tabs().at(0), Qt::LeftButton, {}, QPoint(60, 17));
        QCOMPARE(w.pane->current(), sessions.at(0));
        QCOMPARE(QApplication::focusWidget(), w.pane->view(*sessions.at(0)));
        QTest::mouseRelease(w.tabs().at(0), Qt::LeftButton, {}, QPoint(60, 17));

        // A middle release over a tab that is not current closes it and nothing else.
        const QStringList titles = w.titles;
        // Released, not clicked: the middle button acts on release.
        QTest::mouseRelease(w.tabs().at(1), Qt::MiddleButton, {}, QPoint(60, 17));
        QCOMPARE(w.tabTitles(), (QStringList{QStringLiteral("tab 0"), QStringLiteral("tab 2")}));
        QCOMPARE(w.pane->current(), sessions.at(0));
        QCOMPARE(w.titles, titles);
        QVERIFY(sessions.at(1)->ended());

        // The current tab's close button.
        auto* close = w.tabs().at(0)->findChild<QToolButton*>();
        QVERIFY(close->isVisible());
        QTest::mouseClick(close, Qt::LeftButton);
        QCOMPARE(w.tabTitles(), QStringList{QStringLiteral("tab 2")});
        // Of "tab 0" and "tab 2", closing the current first tab passes the selection to its right
        // neighbour.
        QCOMPARE(w.pane->current(), sessions.at(2));
        QCOMPARE(w.titles.last(), QStringLiteral("tab 2"));
    }

    void returnRestartsAnEndedTab_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::newRow("return") << int(Qt::Key_Return) << Qt::KeyboardModifiers();
        // Real keypad keys carry KeypadModifier, so Enter is sent with it.
        QTest::newRow("keypad enter")
            << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier);
    }

    void returnRestartsAnEndedTab() {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        Window w;
        QVERIFY(w.showActive());
        auto session = openEnded(w);
        QVERIFY(session->ended());
        QCOMPARE(QApplication::focusWidget(), w.pane->view(*session));
        // Counts state changes only from here on, after the session has already ended.
        QSignalSpy changes(session.get(), &Session::stateChanged);
        KeySpy spy(w.pane->view(*session));

        QTest::keyClick(w.pane->view(*session), Qt::Key(key), modifiers);
        // The restart emitted exactly one state change.
        QCOMPARE(changes.size(), 1); // started once
        QVERIFY(session->running());
        QVERIFY(!session->ended());
        // The key that restarts is consumed and never reaches the view.
        QCOMPARE(spy.keys.count(key), 0); // not typed into the new child

        // The exiting shell ends again; the buffer keeps the output of both runs, so "ran" appears
        // twice.
        QTRY_VERIFY(!session->running());
        QCOMPARE(changes.size(), 2);
        QCOMPARE(session->terminal()->bufferText().count(QStringLiteral("ran")), 2);
    }

    // In an ended tab plain keys are swallowed; keys with Ctrl or Alt reach the terminal.
    void endedTabKeys_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<bool>("passes");
        // Shift alone does not make a key pass; only Ctrl or Alt do.
        QTest::newRow("letter") << int(Qt::Key_A) << Qt::KeyboardModifiers() << false;
        QTest::newRow("shifted letter")
            << int(Qt::Key_A) << Qt::KeyboardModifiers(Qt::ShiftModifier) << false;
        QTest::newRow("space") << int(Qt::Key_Space) << Qt::KeyboardModifiers() << false;
        QTest::newRow("escape") << int(Qt::Key_Escape) << Qt::KeyboardModifiers() << false;
        QTest::newRow("backspace") << int(Qt::Key_Backspace) << Qt::KeyboardModifiers() << false;
        QTest::newRow("ctrl+c") << int(Qt::Key_C) << Qt::KeyboardModifiers(Qt::ControlModifier)
                                << true;
        QTest::newRow("alt+x") << int(Qt::Key_X) << Qt::KeyboardModifiers(Qt::AltModifier) << true;
        // Return with Ctrl is not the restart key and passes like any other Ctrl key.
        QTest::newRow("ctrl+return")
            << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ControlModifier) << true;
    }

    void endedTabKeys() {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(bool, passes);
        Window w;
        QVERIFY(w.showActive());
        auto session = openEnded(w);
        QSignalSpy changes(session.get(), &Session::stateChanged);
        KeySpy spy(w.pane->view(*session));
        QTest::keyClick(w.pane->view(*session), Qt::Key(key), modifiers);
        // The spy sees the key only if the pane let it through to the view.
        QCOMPARE(spy.keys.count(key), passes ? 1 : 0);
        // Swallowed or passed, no key here restarts the session.
        QCOMPARE(changes.size(), 0);
        QVERIFY(!session->running());
    }

    // In an ended tab a window shortcut on a plain key such as F5 is swallowed like any plain key,
    // while Ctrl+Shift+W still triggers its action.
    void endedTabLetsMenuShortcutsWork() {
        Window w;
        QVERIFY(w.showActive());
        auto session = openEnded(w);
        QAction closeTab(&w.window);
        closeTab.setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_W));
        w.window.addAction(&closeTab);
        QAction plain(&w.window);
        plain.setShortcut(QKeySequence(Qt::Key_F5));
        w.window.addAction(&plain);
        QSignalSpy closeTriggered(&closeTab, &QAction::triggered);
        QSignalSpy plainTriggered(&plain, &QAction::triggered);

        QTest::keyClick(w.pane->view(*session), Qt::Key_F5);
        QCOMPARE(plainTriggered.size(), 0);
        QTest::keyClick(w.pane->view(*session), Qt::Key_W, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(closeTriggered.size(), 1);
    }

    // With focus in the search field, letters and Return reach it, and the ended tab is not
    // restarted.
    void focusElsewherePassesKeys() {
        Window w;
        QVERIFY(w.showActive());
        auto session = openEnded(w);
        QSignalSpy changes(session.get(), &Session::stateChanged);
        w.search->setFocus();
        QCOMPARE(QApplication::focusWidget(), w.search);
        QTest::keyClicks(w.search, QStringLiteral("ab"));
        QTest::keyClick(w.search, Qt::Key_Return);
        QCOMPARE(w.search->text(), QStringLiteral("ab"));
        QCOMPARE(changes.size(), 0);
        QVERIFY(!session->running());
    }

    void runningTabPassesKeys_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("letter") << int(Qt::Key_A);
        QTest::newRow("return") << int(Qt::Key_Return);
    }

    // In a running tab every key, Return included, reaches the view and changes no state.
    void runningTabPassesKeys() {
        QFETCH(int, key);
        Window w;
        QVERIFY(w.showActive());
        auto session = w.open(QStringLiteral("busy"), true);
        QSignalSpy changes(session.get(), &Session::stateChanged);
        KeySpy spy(w.pane->view(*session));
        QTest::keyClick(w.pane->view(*session), Qt::Key(key));
        QCOMPARE(spy.keys.count(key), 1);
        QCOMPARE(changes.size(), 0);
    }

    void otherWindowsAreLeftAlone() {
        Window w;
        QVERIFY(w.showActive());
        auto session = openEnded(w);
        QLineEdit other;
        other.show();
        QApplication::setActiveWindow(&other);
        QVERIFY(QTest::qWaitForWindowActive(&other));
        // The pane's window lost focus, so its terminal is no longer the focus widget.
        QTest::keyClick(&other, Qt::Key_Z);
        // The key reached the other window unchanged, and the ended session was not restarted.
        QCOMPARE(other.text(), QStringLiteral("z"));
        QVERIFY(!session->running());
    }

    // applyFont refreshes every tab's view, hidden ones included.
    void applyFontReachesHiddenTabs() {
        Prefs::setFontSize(12);
        Window w;
        QVERIFY(w.showActive());
        w.openMany(3);
        // Applied at 12 points first so the recorded column counts belong to that size.
        w.pane->applyFont();
        QList<int> columns;
        for (const auto& session : w.pane->sessions())
            columns.append(w.pane->view(*session)->columns());

        Prefs::setFontSize(24);
        w.pane->applyFont();
        for (int i = 0; i < 3; ++i) {
            TerminalView* view = w.pane->view(*w.pane->sessions().at(i));
            QCOMPARE(view->terminalFont().pointSizeF(), 24.0);
            // A larger font in the same width must give fewer columns in every tab.
            QVERIFY2(view->columns() < columns.at(i),
                     qPrintable(QStringLiteral("tab %1: %2 columns, before %3")
                                    .arg(i)
                                    .arg(view->columns())
                                    .arg(columns.at(i))));
        }
        // Shows the first tab's view is indeed hidden, so a hidden view was covered.
        QVERIFY(!w.pane->view(*w.pane->sessions().first())->isVisible());
        // Puts back the 13 points that openMakesAThemedViewOfTheSessionsTerminal also uses.
        Prefs::setFontSize(13);
    }

    void hiddenTabsLearnTheWindowsSize() {
        // Each line typed into the shell prints the size its terminal has.
        LocalShell::use(QStringLiteral("reportssize"),
                        "echo ready; while read line; do stty size; done");
        Window w;
        QVERIFY(w.showActive());
        auto hidden = w.open(QStringLiteral("hidden"), true);
        auto shown = w.open(QStringLiteral("shown"), true);
        // Both shells must be reading input before the resize, or the reply line below could be
        // lost.
        for (const auto& session : {hidden, shown})
            QTRY_VERIFY(session->terminal()->bufferText().contains(QStringLiteral("ready")));
        TerminalView* shownView = w.pane->view(*shown);
        const int columnsBefore = shownView->columns();

        // Grown by 200 by 100 pixels so the shown view gains columns.
        w.window.resize(w.window.width() + 200, w.window.height() + 100);
        QTRY_VERIFY(shownView->columns() > columnsBefore);
        // stty size prints rows, then columns, so the expected text is built in that order.
        const QString size =
            QStringLiteral("%1 %2").arg(shownView->rows()).arg(shownView->columns());
        QVERIFY(!w.pane->view(*hidden)->isVisible());
        // A newline makes the hidden tab's shell run stty size and print the size its terminal now
        // has.
        hidden->terminal()->send(QStringLiteral("\n"));
        QTRY_VERIFY2(hidden->terminal()->bufferText().contains(size),
                     qPrintable(hidden->terminal()->bufferText()));
    }

    // The separator is one pixel high at y = 34, directly under the 34-pixel tab bar, spans the
    // pane, and its colour differs from the bar's last pixel row.
    void separatorIsOnePixel() {
        Window w;
        QVERIFY(w.showActive());
        auto* separator = w.pane->findChild<QWidget*>(QStringLiteral("tabBarSeparator"));
        QVERIFY(separator);
        QCOMPARE(separator->height(), 1);
        QCOMPARE(separator->mapTo(w.pane, QPoint(0, 0)), QPoint(0, 34));
        QCOMPARE(separator->width(), w.pane->width());
        const QImage line = separator->grab().toImage();
        const QImage bar = w.pane->grab(QRect(0, 0, w.pane->width(), 34)).toImage();
        QVERIFY(line.pixelColor(10, 0) != bar.pixelColor(10, 33));
    }

    // Two tabs fit at their preferred 200 pixels; the strip starts 6 pixels in and the
    // new-terminal button sits 4 pixels after the last tab.
    void fewTabsTakeTheirPreferredWidth() {
        Window w;
        QVERIFY(w.showActive());
        w.openMany(2);
        for (TabItemView* tab : w.tabs())
            QCOMPARE(tab->width(), 200);
        auto* button = w.pane->findChild<QToolButton*>(QStringLiteral("newTerminalButton"));
        const QPoint buttonLeft = button->mapTo(w.pane, QPoint(0, 0));
        const QPoint lastRight = w.tabs().last()->mapTo(w.pane, QPoint(200, 0));
        QCOMPARE(buttonLeft.x(), lastRight.x() + 4);
        QCOMPARE(w.tabs().first()->mapTo(w.pane, QPoint(0, 0)), QPoint(6, 0));
        QCOMPARE(w.tabs().first()->height(), 34);
    }

    void manyTabsKeepTheCurrentOneInView_data() {
        QTest::addColumn<int>("selected");
        QTest::newRow("last") << 29;
        QTest::newRow("first") << 0;
        QTest::newRow("middle") << 15;
    }

    // With 30 tabs in a 600-pixel pane, tabs shrink to 90 pixels and the current one stays wholly
    // in the part of the strip that no indicator covers.
    void manyTabsKeepTheCurrentOneInView() {
        QFETCH(int, selected);
        Window w(600 + 120);
        QVERIFY(w.showActive());
        QCOMPARE(w.pane->width(), 600);
        w.openMany(30);
        w.pane->selectIndex(selected);

        auto* strip = w.pane->findChild<TabStrip*>();
        // Narrowed below by the width of any visible indicator.
        QRect viewport = strip->rect();
        // Indicators of hidden tabs stand over the strip's ends; the current tab is beside them.
        if (QWidget* left = indicator(strip, "scrollTabsLeft"); left->isVisible())
            viewport.setLeft(left->geometry().right() + 1);
        if (QWidget* right = indicator(strip, "scrollTabsRight"); right->isVisible())
            viewport.setRight(right->geometry().left() - 1);
        TabItemView* current = w.tabs().at(selected);
        QVERIFY(current->isSelected());
        QCOMPARE(current->width(), 90); // shrunk to the minimum before scrolling
        const QRect tab(current->mapTo(strip, QPoint(0, 0)), current->size());
        QVERIFY2(viewport.contains(tab), qPrintable(QStringLiteral("tab at %1..%2, strip 0..%3")
                                                        .arg(tab.left())
                                                        .arg(tab.right())
                                                        .arg(viewport.right())));

        auto* button = w.pane->findChild<QToolButton*>(QStringLiteral("newTerminalButton"));
        QVERIFY(button->isVisible());
        const QRect buttonArea(button->mapTo(w.pane, QPoint(0, 0)), button->size());
        // The new-terminal button stays wholly inside the pane however many tabs overflow.
        QVERIFY(w.pane->rect().contains(buttonArea));
        QCOMPARE(buttonArea.width(), 24);
    }

    void hiddenTabsAreShownAtTheStripsEnds_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("selected");
        QTest::addColumn<bool>("left");
        QTest::addColumn<bool>("right");
        // Two tabs fit with no indicator; of 30, a left indicator marks tabs hidden to the left
        // and a right one tabs hidden to the right.
        QTest::newRow("two tabs") << 2 << 0 << false << false;
        QTest::newRow("thirty, first current") << 30 << 0 << false << true;
        QTest::newRow("thirty, middle current") << 30 << 15 << true << true;
        QTest::newRow("thirty, last current") << 30 << 29 << true << false;
    }

    void hiddenTabsAreShownAtTheStripsEnds() {
        QFETCH(int, count);
        QFETCH(int, selected);
        QFETCH(bool, left);
        QFETCH(bool, right);
        Window w(600 + 120);
        QVERIFY(w.showActive());
        w.openMany(count);
        w.pane->selectIndex(selected);
        auto* strip = w.pane->findChild<TabStrip*>();
        QWidget* leftIndicator = indicator(strip, "scrollTabsLeft");
        QWidget* rightIndicator = indicator(strip, "scrollTabsRight");
        QCOMPARE(leftIndicator->isVisible(), left);
        QCOMPARE(rightIndicator->isVisible(), right);
        if (left)
            QCOMPARE(leftIndicator->geometry().left(), 0);
        if (right)
            QCOMPARE(rightIndicator->geometry().right(), strip->width() - 1);
        // The left indicator shows exactly when the strip is scrolled, that is, when its offset is
        // above 0.
        QCOMPARE(leftIndicator->isVisible(), strip->offset() > 0);
    }

    // Each click on an indicator scrolls until the next hidden tab on that side is wholly shown,
    // and an indicator hides once its end of the row is reached.
    void indicatorsRevealTheNextHiddenTab() {
        Window w(600 + 120);
        QVERIFY(w.showActive());
        w.openMany(30);
        auto* strip = w.pane->findChild<TabStrip*>();
        auto* left = qobject_cast<QToolButton*>(indicator(strip, "scrollTabsLeft"));
        auto* right = qobject_cast<QToolButton*>(indicator(strip, "scrollTabsRight"));
        // A tab counts as shown only if it lies wholly inside the strip minus any visible
        // indicator.
        const auto fullyShown = [&](int index) {
            const TabItemView* tab = w.tabs().at(index);
            QRect shown = strip->rect();
            if (left->isVisible())
                shown.setLeft(left->geometry().right() + 1);
            if (right->isVisible())
                shown.setRight(right->geometry().left() - 1);
            return shown.contains(QRect(tab->mapTo(strip, QPoint(0, 0)), tab->size()));
        };
        // The last tab is current after openMany, so the row is scrolled to its end and the search
        // finds the first whole tab past 0.
        int firstShown = 0;
        while (!fullyShown(firstShown))
            ++firstShown;
        QVERIFY(firstShown > 0);

        left->click();
        QVERIFY(fullyShown(firstShown - 1));
        QVERIFY(right->isVisible());
        // Bounded to 30 clicks so an indicator that never hides fails the test instead of looping
        // forever.
        for (int i = 0; i < 30 && left->isVisible(); ++i)
            left->click();
        QVERIFY(!left->isVisible());
        QCOMPARE(strip->offset(), 0);
        QVERIFY(fullyShown(0));

        // The offset here is 0; a click on the right indicator must raise it.
        const int end = strip->offset();
        right->click();
        QVERIFY(strip->offset() > end);
        QVERIFY(left->isVisible());
        for (int i = 0; i < 30 && right->isVisible(); ++i)
            right->click();
        QVERIFY(!right->isVisible());
        QVERIFY(fullyShown(29));
    }

    // The wheel scrolls the strip back towards its start and stops at offset 0.
    void wheelScrollsTheStrip() {
        Window w(600 + 120);
        QVERIFY(w.showActive());
        w.openMany(30);
        auto* strip = w.pane->findChild<TabStrip*>();
        const int end = strip->offset();
        QVERIFY(end > 0); // the last tab is current, so the row is scrolled to its end

        // An angle delta of 120 upwards is one wheel notch.
        QWheelEvent up(QPointF(10, 10), strip->mapToGlobal(QPointF(10, 10)), QPoint(),
                       QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        // A tab leaves the wheel to the strip, where a real wheel event propagates.
        QCoreApplication::sendEvent(w.tabs().last(), &up);
        QVERIFY(!up.isAccepted());
        QCoreApplication::sendEvent(strip, &up);
        QVERIFY(strip->offset() < end);
        // A hundred more notches go past the start, and the offset stays at 0 rather than going
        // below it.
        for (int i = 0; i < 100; ++i)
            QCoreApplication::sendEvent(strip, &up);
        QCOMPARE(strip->offset(), 0);
        QCOMPARE(w.tabs().first()->mapTo(strip, QPoint(0, 0)).x(), 0);
    }

    // A session made outside the pane outlives it: the view goes with the pane, while the session
    // and its terminal keep running.
    void sessionsOutliveThePane() {
        auto session = Session::create(QStringLiteral("kept"), Session::Kind::local());
        QPointer<TerminalView> view;
        {
            Window w;
            QVERIFY(w.showActive());
            w.pane->open(session, true);
            view = w.pane->view(*session);
            QCOMPARE(view->terminal(), session->terminal());
        }
        QVERIFY(!view);
        QVERIFY(session->running());
        QVERIFY(session->terminal()->running());
        QTRY_VERIFY(session->terminal()->bufferText().contains(QStringLiteral("ready")));
        Q_EMIT session->stateChanged(); // reaches nothing of the pane once it is gone
    }
};

KELVO_TEST_MAIN(SessionsControllerTest)
#include "tst_sessionscontroller.moc"
