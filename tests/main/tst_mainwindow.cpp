// The main window: the host list and the sessions pane side by side, and the divider
// between them, with real widgets and a real terminal view.
#include "KelvoTest.h"

#include "Sessions/Session.h"
#include "SessionsPane/SessionsController.h"
#include "Terminal/Terminal.h"
#include "TerminalView/TerminalView.h"
#include "main/MainWindow.h"

class MainWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void dragFromTheTerminalsLeftEdgeSelects_data() {
        QTest::addColumn<bool>("sidebarShown");
        QTest::newRow("with the host list shown") << true;
        QTest::newRow("with the host list hidden") << false;
    }

    void dragFromTheTerminalsLeftEdgeSelects() {
        QFETCH(bool, sidebarShown);
        auto* pane = new SessionsController;
        MainWindow window(new QWidget, pane);
        window.persistLayout = false;
        auto session = Session::create(QStringLiteral("local"), Session::Kind::local());
        pane->open(session, false);
        session->terminal()->feed(QStringLiteral("start of the line"));
        if (!sidebarShown)
            window.toggleSidebar();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.sidebarCollapsed(), !sidebarShown);

        // From the view's very first pixel to the end of its first row, through the window
        // as the pointer goes: to whatever widget lies on top there.
        TerminalView* view = pane->view(*session);
        const int y = view->height() / view->rows() / 2;
        const QPoint from = view->mapTo(&window, QPoint(1, y));
        const QPoint to = view->mapTo(&window, QPoint(view->width() - 2, y));
        QWindow* handle = window.windowHandle();
        QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(handle, to);
        QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, to);
        QCOMPARE(view->selectedText(), QStringLiteral("start of the line"));
        QCOMPARE(window.sidebarCollapsed(), !sidebarShown);
    }
};

KELVO_TEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
