/*
 * Tests the widget that shows one session as a tab: a status dot, a title label, a close button
 * and a highlight drawn behind it. Most tests put the item in a window through Shown, send enter
 * and leave events to it directly instead of moving the pointer, and read its state through its
 * accessors and its first QLabel and QToolButton children. LocalShell::useSleeping and
 * LocalShell::useExiting choose what a started local session does, so a test can keep a session
 * running or watch it end by itself. Data-driven cases cover the combinations of running, selected
 * and hovered, and each mouse button.
 */
#include "KelvoTest.h"
#include "LocalShell.h"

#include "Sessions/Session.h"
#include "SessionsPane/TabItemView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

class TabItemViewTest : public QObject {
    Q_OBJECT

    // The item shown in a window of its own, as the pane's tab bar would show it.
    struct Shown {
        QWidget window;
        TabItemView* item;

        explicit Shown(std::shared_ptr<Session> session, int width = 200) {
            auto* layout = new QHBoxLayout(&window);
            layout->setContentsMargins(0, 0, 0, 0);
            item = new TabItemView(std::move(session));
            layout->addWidget(item);
            layout->addStretch();
            window.resize(width + 100, 34);
        }

        // Starts without hover, wherever the pointer was left by an earlier test.
        bool show() {
            window.show();
            if (!QTest::qWaitForWindowExposed(&window))
                return false;
            // The Leave event is sent straight to the item; show() returns false if the window
            // never gets exposed, so callers can QVERIFY it.
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(item, &leave);
            return true;
        }
    };

    // Reads the title's text colour, which depends on whether the item is selected.
    static QColor labelColor(const TabItemView* item) {
        return item->findChild<QLabel*>()->palette().color(QPalette::WindowText);
    }

private Q_SLOTS:
    void colours_data() {
        QTest::addColumn<bool>("running");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("hovering");
        QTest::addColumn<bool>("closeShown");
        QTest::addColumn<qreal>("highlightAlpha"); // 0: nothing drawn

        // Each row lists the inputs, then whether the close button shows and the highlight's
        // alpha; the "selected, hovered" row has alpha 0.1, so selection wins over hover's 0.05,
        // and "running" alone shows neither the close button nor a highlight.
        QTest::newRow("idle") << false << false << false << false << 0.0;
        QTest::newRow("hovered") << false << false << true << true << 0.05;
        QTest::newRow("selected") << false << true << false << true << 0.1;
        QTest::newRow("selected, hovered") << true << true << true << true << 0.1;
        QTest::newRow("running") << true << false << false << false << 0.0;
    }

    void colours() {
        QFETCH(bool, running);
        QFETCH(bool, selected);
        QFETCH(bool, hovering);
        QFETCH(bool, closeShown);
        QFETCH(qreal, highlightAlpha);

        // With a sleeping shell, a started session stays running for the whole test.
        LocalShell::useSleeping();
        auto session = Session::create(QStringLiteral("web"), Session::Kind::local());
        if (running)
            session->start();
        Shown shown(session);
        TabItemView* item = shown.item;
        QVERIFY(shown.show());
        item->setSelected(selected);
        if (hovering) {
            // The local, scene and global points are all (5, 5), inside the item.
            QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
            QCoreApplication::sendEvent(item, &enter);
        }

        QCOMPARE(item->hovering(), hovering);
        // The dot depends only on running, whatever the selection or hover state.
        QCOMPARE(item->dotColor(), running ? QColor(52, 199, 89) : QColor(142, 142, 147));
        // The title uses WindowText when selected and PlaceholderText otherwise.
        QCOMPARE(labelColor(item), selected ? item->palette().color(QPalette::WindowText)
                                            : item->palette().color(QPalette::PlaceholderText));
        QCOMPARE(item->findChild<QToolButton*>()->isVisible(), closeShown);

        const std::optional<QColor> highlight = item->highlightColor();
        QCOMPARE(highlight.has_value(), highlightAlpha > 0);
        // The highlight is checked in the pixels as well: x 5 lies left of the dot, and y 17 is
        // near the middle of the 34 px high item, while y 1 lies above the highlight's inset, so
        // the two pixels differ only when a highlight is painted.
        const QImage image = item->grab().toImage();
        // Left of the dot, inside the highlight's inset, against the strip above it.
        const bool painted = image.pixelColor(5, 17) != image.pixelColor(5, 1);
        QCOMPARE(painted, highlightAlpha > 0);
        if (highlight) {
            // The highlight is the text colour made translucent: its RGB must match WindowText and
            // its alpha must be within 0.01 of the row's value.
            QCOMPARE(highlight->rgb(), item->palette().color(QPalette::WindowText).rgb());
            QVERIFY(qAbs(highlight->alphaF() - highlightAlpha) < 0.01);
        }
    }

    void dotFollowsTheSession() {
        // An exiting shell ends by itself, so the test can watch the dot change back after the
        // session stops.
        LocalShell::useExiting();
        auto session = Session::create(QStringLiteral("web"), Session::Kind::local());
        // The item is never shown, so the dot colour changes without any paint or layout.
        TabItemView item(session);
        QCOMPARE(item.dotColor(), QColor(142, 142, 147));
        session->start();
        QCOMPARE(item.dotColor(), QColor(52, 199, 89));
        QTRY_VERIFY(!session->running());
        QCOMPARE(item.dotColor(), QColor(142, 142, 147));
    }

    void leavingHidesCloseUnlessSelected_data() {
        QTest::addColumn<bool>("selected");
        QTest::newRow("selected") << true;
        QTest::newRow("not selected") << false;
    }

    // After a Leave, the close button and the highlight stay only if the item is selected.
    void leavingHidesCloseUnlessSelected() {
        QFETCH(bool, selected);
        Shown shown(Session::create(QStringLiteral("web"), Session::Kind::local()));
        QVERIFY(shown.show());
        TabItemView* item = shown.item;
        item->setSelected(selected);
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(item, &enter);
        QVERIFY(item->findChild<QToolButton*>()->isVisible());

        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(item, &leave);
        QVERIFY(!item->hovering());
        QCOMPARE(item->findChild<QToolButton*>()->isVisible(), selected);
        QCOMPARE(item->highlightColor().has_value(), selected);
    }

    void labelAndTooltip_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("cut");
        // Only the long title gets cut; an empty title is shown as empty.
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("short") << QStringLiteral("web") << false;
        QTest::newRow("long") << QStringLiteral("生产环境数据库主节点-上海-可用区B-只读副本-备用")
                              << true;
    }

    void labelAndTooltip() {
        QFETCH(QString, title);
        QFETCH(bool, cut);
        LocalShell::useSleeping();
        auto session = Session::create(title, Session::Kind::local());
        // The item asks for 400 px, so the window is 500 wide, yet the item still measures 200.
        Shown shown(session, 400);
        QVERIFY(shown.show());
        TabItemView* item = shown.item;

        QCOMPARE(item->width(), 200);
        QCOMPARE(item->minimumWidth(), 90);
        // A local session's tooltip is the user's shell.
        QCOMPARE(item->toolTip(), SessionCommand::userShell());
        const QString shown_ = item->findChild<QLabel*>()->text();
        if (cut) {
            // A cut title ends in U+2026, the ellipsis, and what comes before it is a prefix of
            // the full title.
            QVERIFY(shown_.endsWith(QChar(0x2026)));
            QVERIFY(title.startsWith(shown_.chopped(1)));
        } else {
            QCOMPARE(shown_, title);
        }
    }

    void sshTooltipIsTheCommandLine() {
        auto session = Session::create(
            QStringLiteral("db"),
            Session::Kind::ssh({QStringLiteral("-o"), QStringLiteral("ServerAliveInterval=30"),
                                QStringLiteral("admin@db host")}));
        TabItemView item(session);
        // Only the argument that holds a space is single-quoted; the others appear bare after
        // "ssh".
        QCOMPARE(item.toolTip(), QStringLiteral("ssh -o ServerAliveInterval=30 'admin@db host'"));
    }

    void narrowsToItsMinimum() {
        Shown shown(Session::create(QStringLiteral("web"), Session::Kind::local()));
        QVERIFY(shown.show());
        // The window is set to 40 px, less than the item's minimum, and the item stays at 90
        // instead of shrinking.
        shown.window.setFixedWidth(40);
        shown.window.layout()->activate();
        QCOMPARE(shown.item->width(), 90);
    }

    void hoverKeepsTheTitleInPlace_data() {
        QTest::addColumn<QString>("title");
        QTest::newRow("short") << QStringLiteral("web");
        QTest::newRow("long") << QStringLiteral("生产环境数据库主节点-上海-可用区B-只读副本-备用");
    }

    void hoverKeepsTheTitleInPlace() {
        QFETCH(QString, title);
        Shown shown(Session::create(title, Session::Kind::local()));
        QVERIFY(shown.show());
        TabItemView* item = shown.item;
        auto* label = item->findChild<QLabel*>();
        // The layout is activated so the geometry is final before it is measured, and again after
        // the button appears.
        item->layout()->activate();
        const QRect before = label->geometry();

        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(item, &enter);
        QVERIFY(item->findChild<QToolButton*>()->isVisible());
        item->layout()->activate();
        // The title starts where it did; it gives way to the close button only at its end, and
        // is cut no further than the button needs.
        QCOMPARE(label->geometry().topLeft(), before.topLeft());
        QCOMPARE(label->height(), before.height());
        QCOMPARE(label->text(),
                 label->fontMetrics().elidedText(title, Qt::ElideRight, label->width()));
        const QRect close = item->findChild<QToolButton*>()->geometry();
        QCOMPARE(close.size(), QSize(16, 16));
        // With the item's width of 200, the button's right edge is at x 191 (200 - 1 - 8), so the
        // 16 px button spans x 176 to 191, and the title must end more than 4 px before x 176.
        QCOMPARE(close.right(), item->width() - 1 - 8);
        QVERIFY(label->geometry().right() + 4 < close.left());
    }

    void titleIsCutOnlyWhereItDoesNotFit_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("selected");
        const QString gateway = QStringLiteral("网关服务器-上海");
        QTest::newRow("a tab without its close button") << gateway << false;
        QTest::newRow("the current tab, with its close button") << gateway << true;
        QTest::newRow("a short title") << QStringLiteral("本地") << false;
    }

    void titleIsCutOnlyWhereItDoesNotFit() {
        QFETCH(QString, title);
        QFETCH(bool, selected);
        // At its narrowest, as many tabs make it.
        Shown shown(Session::create(title, Session::Kind::local()));
        QVERIFY(shown.show());
        shown.window.setFixedWidth(40);
        shown.item->setSelected(selected);
        shown.window.layout()->activate();
        shown.item->layout()->activate();
        TabItemView* item = shown.item;
        // The item is still at its 90 px minimum.
        QCOMPARE(item->width(), 90);
        auto* label = item->findChild<QLabel*>();
        auto* close = item->findChild<QToolButton*>();
        QCOMPARE(close->isVisible(), selected);
        // The title runs up to the close button when it shows, else up to the tab's margin.
        const int end = selected ? close->geometry().left() - 4 : item->width() - 8 - 4;
        QCOMPARE(label->geometry().right() + 1, end);
        // The title is cut only as far as its own width needs, and the short title fits at full
        // length.
        QCOMPARE(label->text(),
                 label->fontMetrics().elidedText(title, Qt::ElideRight, label->width()));
    }

    void titleHasTheInterfaceFontSize() {
        TabItemView item(Session::create(QStringLiteral("web"), Session::Kind::local()));
        const QFont font = item.findChild<QLabel*>()->font();
        // The title uses the application's point size at normal weight.
        QCOMPARE(font.pointSizeF(), QApplication::font().pointSizeF());
        QCOMPARE(font.weight(), QFont::Normal);
    }

    void mouseButtons_data() {
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<int>("selects");
        QTest::addColumn<int>("closes");
        // Only the left button selects and only the middle button closes; right, back and forward
        // do nothing.
        QTest::newRow("left") << Qt::LeftButton << 1 << 0;
        QTest::newRow("middle") << Qt::MiddleButton << 0 << 1;
        QTest::newRow("right") << Qt::RightButton << 0 << 0;
        QTest::newRow("back") << Qt::BackButton << 0 << 0;
        QTest::newRow("forward") << Qt::ForwardButton << 0 << 0;
    }

    void mouseButtons() {
        QFETCH(Qt::MouseButton, button);
        QFETCH(int, selects);
        QFETCH(int, closes);
        Shown shown(Session::create(QStringLiteral("web"), Session::Kind::local()));
        QVERIFY(shown.show());
        TabItemView* item = shown.item;
        int selected = 0;
        int closed = 0;
        QObject::connect(item, &TabItemView::selectRequested, item, [&] { ++selected; });
        QObject::connect(item, &TabItemView::closeRequested, item, [&] { ++closed; });

        // The point (60, 17) lies on the title inside the 34 px high item, away from the dot and
        // the close button.
        const QPoint onTitle(60, 17);
        QTest::mousePress(item, button, {}, onTitle);
        // The press alone selects; the release decides a close.
        QCOMPARE(selected, selects);
        QCOMPARE(closed, 0);
        // Releasing the same button does not select again; only the middle button's release leads
        // to a close.
        QTest::mouseRelease(item, button, {}, onTitle);
        QCOMPARE(selected, selects);
        QCOMPARE(closed, closes);
    }

    void closeButtonCloses() {
        Shown shown(Session::create(QStringLiteral("web"), Session::Kind::local()));
        QVERIFY(shown.show());
        TabItemView* item = shown.item;
        int selected = 0;
        int closed = 0;
        QObject::connect(item, &TabItemView::selectRequested, item, [&] { ++selected; });
        QObject::connect(item, &TabItemView::closeRequested, item, [&] { ++closed; });
        // Selecting the item shows its close button, which has to be visible before it can be
        // clicked.
        item->setSelected(true);
        auto* close = item->findChild<QToolButton*>();
        QCOMPARE(close->size(), QSize(16, 16));
        // The button's right edge is 8 px in from the item's right edge.
        QCOMPARE(close->geometry().right() + 1, item->width() - 8);
        // Clicking the close button asks for a close without also asking for a select.
        QTest::mouseClick(close, Qt::LeftButton);
        QCOMPARE(closed, 1);
        QCOMPARE(selected, 0);
    }

    void clicksWithNothingConnected() {
        Shown shown(Session::create(QStringLiteral("web"), Session::Kind::local()));
        QVERIFY(shown.show());
        // Left and middle clicks emit signals that nothing is connected to; the test passes as
        // long as both clicks return.
        QTest::mouseClick(shown.item, Qt::LeftButton);
        QTest::mouseClick(shown.item, Qt::MiddleButton);
    }
};

KELVO_TEST_MAIN(TabItemViewTest)
#include "tst_tabitemview.moc"
