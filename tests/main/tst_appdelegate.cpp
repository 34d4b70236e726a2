// The application shell driven as the user drives it: connect actions, the editor sheet,
// menu commands, window close and the quit confirmation, with real sessions.
#include "KelvoTest.h"
#include "LocalShell.h"
#include "ModalAnswer.h"

#include "HostEditor/HostEditorView.h"
#include "Models/HostStore.h"
#include "Models/Prefs.h"
#include "Sessions/Session.h"
#include "SessionsPane/SessionsController.h"
#include "Sidebar/SidebarView.h"
#include "TerminalView/TerminalView.h"
#include "main/AppDelegate.h"
#include "main/ChineseInterface.h"
#include "main/MainWindow.h"

#include <QAction>
#include <QMenuBar>
#include <QPushButton>

namespace {

// Searches every QAction under the menu bar, including those inside submenus since findChildren is
// recursive, and returns the first whose text equals the title exactly, or nullptr when none
// matches; callers that need a clean failure check the result with QVERIFY before using it.
QAction* menuAction(MainWindow* window, const QString& title) {
    for (QAction* action : window->menuBar()->findChildren<QAction*>())
        if (action->text() == title)
            return action;
    return nullptr;
}

} // namespace

// One AppDelegate serves the whole run: initTestCase builds it once and cleanup empties the pane
// and closes the editor after each test, but preferences and the host store carry over unless a
// test resets them itself.
class AppDelegateTest : public QObject {
    Q_OBJECT
private:
    // Owned here and created in initTestCase; every test reaches the window, actions, store and
    // panes through it.
    std::unique_ptr<AppDelegate> app;

    // Valid only after initTestCase has created the delegate.
    SessionsController* pane() const { return app->sessions(); }

private Q_SLOTS:
    void initTestCase() {
        LocalShell::useSleeping();
        // The interface is installed before the delegate is built, because every later test finds
        // menu actions and compares titles and dialog text by these translated strings.
        ChineseInterface::install(*qApp);
        app = std::make_unique<AppDelegate>();
        // Launch comes before the exposure wait; the focus and key tests later depend on the
        // window having been exposed once.
        app->applicationDidFinishLaunching();
        QVERIFY(QTest::qWaitForWindowExposed(app->window()));
    }

    void cleanup() {
        // The loop ends only when current() returns null, so it closes tabs one by one until none
        // is current; dismissing the editor afterwards leaves the next test without an open sheet
        // even if this one failed midway.
        while (pane()->current())
            pane()->close(pane()->current());
        app->dismissEditor();
    }

    void startUpShowsTheWindow() {
        MainWindow* window = app->window();
        QCOMPARE(window->windowTitle(), QStringLiteral("澜栖"));
        QVERIFY(window->minimumSize() == QSize(700, 400));
        // Font tests set the size back to 13 when they finish, the same value checked here at
        // startup.
        QCOMPARE(Prefs::fontSize(), 13.0);
    }

    // A named host is titled by its name; an empty name falls back to the address, so "" gives
    // "db1.example".
    void connectHostOpensAStartedSessionTitledByNameOrHost_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        QTest::newRow("named") << "生产库"
                               << "生产库";
        QTest::newRow("unnamed") << ""
                                 << "db1.example";
    }
    void connectHostOpensAStartedSessionTitledByNameOrHost() {
        QFETCH(QString, name);
        QFETCH(QString, title);
        HostEntry host;
        host.name = name;
        host.host = QStringLiteral("db1.example");
        // Exactly one session is expected because cleanup emptied the pane; the window title must
        // follow the new current tab's title.
        Q_EMIT app->actions().connectHost(host);
        QCOMPARE(pane()->sessions().size(), 1);
        const auto session = pane()->current();
        QCOMPARE(session->title(), title);
        QCOMPARE(session->kind(), Session::Kind::ssh(host.sshArgs()));
        QVERIFY(session->running());
        QCOMPARE(app->window()->windowTitle(), title);
    }

    // The alias is the only destination passed to ssh: one starting with '-' gets a "--" before it
    // so it cannot be read as an option, while a dash further in, as in "a-b", needs no separator.
    void connectConfigPassesOnlyTheAlias_data() {
        QTest::addColumn<QString>("alias");
        QTest::addColumn<QStringList>("destination");
        QTest::newRow("plain") << "nas" << QStringList{"nas"};
        QTest::newRow("looks like an option")
            << "-oProxyCommand=x" << QStringList{"--", "-oProxyCommand=x"};
        QTest::newRow("dash inside") << "a-b" << QStringList{"a-b"};
    }

    void connectConfigPassesOnlyTheAlias() {
        QFETCH(QString, alias);
        QFETCH(QStringList, destination);
        // The address, user and port given here must not show up anywhere: the arguments are
        // exactly the keep-alive option pair followed by the destination.
        Q_EMIT app->actions().connectConfig(
            {alias, QStringLiteral("10.0.0.9"), QStringLiteral("admin"), QStringLiteral("2200")});
        const auto session = pane()->current();
        QCOMPARE(session->title(), alias);
        QCOMPARE(session->kind().args,
                 QStringList({QStringLiteral("-o"), QStringLiteral("ServerAliveInterval=30")}) +
                     destination);
    }

    void quickConnectSplitsHostAndPort() {
        // The title keeps the input verbatim; mid(2) skips the two keep-alive arguments, leaving
        // the ":2222" suffix turned into "-p 2222" and "user@host" as the destination.
        Q_EMIT app->actions().quickConnect(QStringLiteral("user@host:2222"));
        const auto session = pane()->current();
        QCOMPARE(session->title(), QStringLiteral("user@host:2222"));
        QCOMPARE(session->kind().args.mid(2),
                 QStringList(
                     {QStringLiteral("-p"), QStringLiteral("2222"), QStringLiteral("user@host")}));
    }

    // A second request while an editor is open must return the same editor, and the window must
    // hold exactly one HostEditorView.
    void oneEditorAtATime() {
        Q_EMIT app->actions().edit(std::nullopt);
        HostEditorView* first = app->editorWindow();
        QVERIFY(first);
        app->newHost();
        QCOMPARE(app->editorWindow(), first);
        QCOMPARE(app->window()->findChildren<HostEditorView*>().size(), 1);
    }

    void editorSavesNewAndExistingHostsAndCancelStoresNothing() {
        HostStore& store = app->store();
        // The store is emptied first so the counts below are exact.
        store.setHosts({});
        HostEntry host;
        host.host = QStringLiteral("a.example");
        app->showEditor(host);
        QVERIFY(app->editorWindow());
        QTest::keyClick(app->editorWindow(), Qt::Key_Escape);
        // Escape closes the editor asynchronously, so the check polls; cancelling must leave the
        // store empty.
        QTRY_VERIFY(!app->editorWindow());
        QVERIFY(store.hosts().isEmpty());

        app->showEditor(host);
        app->editorWindow()->findChild<QPushButton*>(QStringLiteral("confirm"))->click();
        QTRY_VERIFY(!app->editorWindow());
        QCOMPARE(store.hosts().size(), 1);
        // The saved entry keeps the id of the host handed to showEditor, so a later save would
        // match it.
        QCOMPARE(store.hosts().first().id, host.id);
        QCOMPARE(store.hosts().first().host, QStringLiteral("a.example"));
    }

    // Sizes step by one point and stay within 9 to 32: 40 bigger gives 41, clamped to 32; 5
    // smaller gives 4, raised to 9; 12.5 bigger gives 13.5, so steps are added rather than
    // rounded; the default command gives 13 whatever is stored.
    void fontCommandsStayInBoundsAndReachEveryTab_data() {
        QTest::addColumn<double>("stored");
        QTest::addColumn<QString>("command");
        QTest::addColumn<double>("expected");
        QTest::newRow("bigger at 32") << 32.0 << "放大字号" << 32.0;
        QTest::newRow("smaller at 9") << 9.0 << "缩小字号" << 9.0;
        QTest::newRow("bigger from 40") << 40.0 << "放大字号" << 32.0;
        QTest::newRow("smaller from 5") << 5.0 << "缩小字号" << 9.0;
        QTest::newRow("bigger from 12.5") << 12.5 << "放大字号" << 13.5;
        QTest::newRow("default") << 20.0 << "默认字号" << 13.0;
    }
    void fontCommandsStayInBoundsAndReachEveryTab() {
        QFETCH(double, stored);
        QFETCH(QString, command);
        QFETCH(double, expected);
        // Two tabs are opened so the check covers views other than the current one; every view's
        // font must equal the stored size.
        app->newLocalTerminal();
        app->newLocalTerminal();
        Prefs::setFontSize(stored);
        QAction* action = menuAction(app->window(), command);
        QVERIFY(action);
        action->trigger();
        QCOMPARE(Prefs::fontSize(), expected);
        for (const auto& session : pane()->sessions())
            QCOMPARE(pane()->view(*session)->terminalFont().pointSizeF(), expected);
        // Reset for later tests; a failed comparison above returns before this line and leaves the
        // size changed.
        Prefs::setFontSize(13);
    }

    // Each row is a key chord that should reach a font command: every plus form grows 13 to 14,
    // minus shrinks 13 to 12, and Ctrl+0 starts from 20 so the reset to 13 shows.
    void fontKeysWorkInAFocusedTerminal_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<double>("expected");
        QTest::newRow("ctrl =") << int(Qt::Key_Equal) << int(Qt::ControlModifier) << 14.0;
        // Ctrl++ is Ctrl+Shift+= on a US layout.
        QTest::newRow("ctrl shift +")
            << int(Qt::Key_Plus) << int(Qt::ControlModifier | Qt::ShiftModifier) << 14.0;
        QTest::newRow("ctrl +") << int(Qt::Key_Plus) << int(Qt::ControlModifier) << 14.0;
        QTest::newRow("ctrl keypad +")
            << int(Qt::Key_Plus) << int(Qt::ControlModifier | Qt::KeypadModifier) << 14.0;
        QTest::newRow("ctrl -") << int(Qt::Key_Minus) << int(Qt::ControlModifier) << 12.0;
        QTest::newRow("ctrl 0") << int(Qt::Key_0) << int(Qt::ControlModifier) << 13.0;
    }
    void fontKeysWorkInAFocusedTerminal() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(double, expected);
        app->newLocalTerminal();
        const auto session = pane()->current();
        // Waiting for "ready" gives the buffer a known baseline, used at the end to prove the key
        // produced no output.
        QVERIFY(
            QTest::qWaitFor([&] { return session->terminal()->bufferText().contains("ready"); }));
        app->window()->activateWindow();
        // keyClick goes to QApplication::focusWidget, so the terminal view must hold focus before
        // any key is sent.
        QTRY_VERIFY(pane()->view(*session)->hasFocus());
        Prefs::setFontSize(key == Qt::Key_0 ? 20 : 13);

        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key),
                        Qt::KeyboardModifiers(modifiers));
        QCOMPARE(Prefs::fontSize(), expected);
        QCOMPARE(pane()->view(*session)->terminalFont().pointSizeF(), expected);
        // The key went to the menu, not to the program: the terminal echoed nothing.
        QTest::qWait(100);
        // After the 100 ms pause the buffer must still read exactly "ready".
        QCOMPARE(session->terminal()->bufferText().trimmed(), QStringLiteral("ready"));
        Prefs::setFontSize(13);
    }

    void tabCommands() {
        for (int i = 0; i < 3; ++i)
            app->newLocalTerminal();
        const auto sessions = pane()->sessions();
        // Three tabs exist, so "标签 9" picks the last one, not a ninth.
        menuAction(app->window(), QStringLiteral("标签 9"))->trigger();
        QCOMPARE(pane()->current(), sessions.at(2));
        menuAction(app->window(), QStringLiteral("标签 1"))->trigger();
        QCOMPARE(pane()->current(), sessions.at(0));
        // A number past the tab count also selects the last tab.
        menuAction(app->window(), QStringLiteral("标签 5"))->trigger();
        QCOMPARE(pane()->current(), sessions.at(2));
        // Next from the last tab wraps to the first, and previous from the first wraps back to the
        // last.
        menuAction(app->window(), QStringLiteral("下一个标签"))->trigger();
        QCOMPARE(pane()->current(), sessions.at(0));
        menuAction(app->window(), QStringLiteral("上一个标签"))->trigger();
        QCOMPARE(pane()->current(), sessions.at(2));
    }

    void reconnectEndsARunningSessionThenStartsItAgain() {
        app->newLocalTerminal();
        const auto session = pane()->current();
        QVERIFY(session->running());
        // On a running session reconnect ends it at once, while the process stops later, hence the
        // polled check and the interruption message in the buffer.
        app->reconnect();
        QVERIFY(session->ended());
        QTRY_VERIFY(!session->running());
        QVERIFY(session->terminal()->bufferText().contains(QStringLiteral("会话已结束（被中断）")));
        // On an ended session reconnect restarts the same Session object and clears ended().
        app->reconnect();
        QVERIFY(session->running());
        QVERIFY(!session->ended());
    }

    void ctrlCReachesTheTerminalWhileCtrlShiftWClosesTheTab() {
        // The script traps SIGINT and prints GOT_INT instead of exiting, so a delivered Ctrl+C
        // shows in the buffer while the session keeps running.
        QFile script(kelvo::test::homePath() + QStringLiteral("/trap.sh"));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\ntrap 'echo GOT_INT' INT\nwhile :; do sleep 0.1; done\n");
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        const QByteArray previous = qgetenv("SHELL");
        // SHELL is swapped only around newLocalTerminal and restored straight after; the test
        // relies on the terminal taking its program from SHELL when it is created.
        qputenv("SHELL", script.fileName().toLocal8Bit());
        app->newLocalTerminal();
        qputenv("SHELL", previous);
        const auto session = pane()->current();
        app->window()->activateWindow();
        QTRY_VERIFY(pane()->view(*session)->hasFocus());
        // The pause gives the script time to install its trap before Ctrl+C arrives.
        QTest::qWait(200);

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier);
        QTRY_VERIFY(session->terminal()->bufferText().contains(QStringLiteral("GOT_INT")));
        QCOMPARE(pane()->sessions().size(), 1);

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_W,
                        Qt::ControlModifier | Qt::ShiftModifier);
        // Closing by Ctrl+Shift+W is checked without polling, so it must take effect within the
        // key event.
        QVERIFY(pane()->sessions().isEmpty());
    }

    void quitAsksWithTheCountAndCancelKeepsEverything() {
        app->newLocalTerminal();
        app->newLocalTerminal();
        kelvo::test::ModalAnswer answer;
        // The answer records the box's text, title and buttons and presses the named button when
        // the box appears.
        kelvo::test::answerNextMessageBox(QStringLiteral("取消"), &answer);
        QVERIFY(!app->applicationShouldTerminate());
        QVERIFY(answer.answered);
        QCOMPARE(answer.text, QStringLiteral("还有 2 个会话在运行，确定退出？"));
        QCOMPARE(answer.buttons, QStringList({QStringLiteral("退出"), QStringLiteral("取消")}));
        // Cancelling must leave both sessions open and running.
        QCOMPARE(pane()->sessions().size(), 2);
        for (const auto& session : pane()->sessions())
            QVERIFY(session->running());

        kelvo::test::answerNextMessageBox(QStringLiteral("退出"), &answer);
        // Choosing to quit returns true; the sessions are still open here and cleanup closes them.
        QVERIFY(app->applicationShouldTerminate());
    }

    void windowsAreTitledWithTheNameOrWhatTheyShow() {
        const QString name = QStringLiteral("澜栖");
        QCOMPARE(app->window()->windowTitle(), name);
        app->showEditor(std::nullopt);
        QCOMPARE(app->editorWindow()->windowTitle(), QStringLiteral("添加主机"));
        app->dismissEditor();

        kelvo::test::ModalAnswer answer;
        HostEntry host;
        host.host = QStringLiteral("db1.example");
        kelvo::test::answerNextMessageBox(QStringLiteral("取消"), &answer);
        // A delete confirmation for one host raises a message box whose title must be the
        // application name.
        app->window()->findChild<SidebarView*>()->confirmDelete({host});
        QVERIFY(answer.answered);
        QCOMPARE(answer.title, name);

        kelvo::test::answerNextMessageBox({}, &answer);
        app->about();
        QCOMPARE(answer.title, QStringLiteral("关于澜栖"));

        app->newLocalTerminal();
        kelvo::test::answerNextMessageBox(QStringLiteral("取消"), &answer);
        QVERIFY(!app->applicationShouldTerminate());
        QCOMPARE(answer.title, name);
    }

    // Reconnect ends the only session; once it stops running, quitting must return true with no
    // answer arranged for a message box.
    void quitWithoutRunningSessionsAsksNothing() {
        app->newLocalTerminal();
        const auto session = pane()->current();
        app->reconnect();
        QTRY_VERIFY(!session->running());
        QVERIFY(app->applicationShouldTerminate());
    }

    void terminationEndsEveryChild() {
        app->newLocalTerminal();
        app->newLocalTerminal();
        const auto sessions = pane()->sessions();
        // Termination marks every session ended at once; each process is then polled until it
        // stops.
        app->applicationWillTerminate();
        for (const auto& session : sessions)
            QVERIFY(session->ended());
        for (const auto& session : sessions)
            QTRY_VERIFY(!session->running());
    }

    void raiseRestoresAMinimisedWindow() {
        MainWindow* window = app->window();
        window->showMinimized();
        QVERIFY(window->isMinimized());
        // Raising must bring back a minimised window as well as show it.
        app->raiseWindow();
        QVERIFY(!window->isMinimized());
        QVERIFY(window->isVisible());
    }

    // Last: with no tab left, closing the window quits.
    void windowCloseClosesOneTabAtATimeThenTheWindow() {
        for (int i = 0; i < 3; ++i)
            app->newLocalTerminal();
        // Each close request with tabs open is refused and closes one tab instead: 3 to 2, 2 to 1,
        // 1 to 0; the next request, with none left, is accepted.
        for (int remaining = 2; remaining >= 0; --remaining) {
            QVERIFY(!app->windowShouldClose());
            QCOMPARE(pane()->sessions().size(), remaining);
        }
        QVERIFY(app->windowShouldClose());
    }
};

KELVO_TEST_MAIN(AppDelegateTest)
#include "tst_appdelegate.moc"
