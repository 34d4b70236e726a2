// A terminal without any view: a real child on a pseudo-terminal, its output on the screen,
// the user's input, the emulator's answers and the window size on their way back to it.
#include "KelvoTest.h"
#include "ShellScript.h"

#include "Terminal/Terminal.h"

#include <QFile>
#include <QSignalSpy>

#include <cerrno>
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// A failed check here returns only from this helper, so callers go on and rely on later checks.
void startScript(Terminal& terminal, const QString& script) {
    terminal.start(shellScript(script));
    QVERIFY(terminal.running());
}

// Polls bufferText() for up to 10 seconds while events are processed, so output read from the
// child can land on the screen.
bool waitForText(const Terminal& terminal, const QString& text) {
    return QTest::qWaitFor([&] { return terminal.bufferText().contains(text); }, 10000);
}

WindowSize windowSize(int rows, int columns, int pixelWidth, int pixelHeight) {
    WindowSize size;
    size.rows = rows;
    size.columns = columns;
    size.pixelWidth = pixelWidth;
    size.pixelHeight = pixelHeight;
    return size;
}

} // namespace

class TerminalTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The terminal must work in a plain core application with no GUI.
    void initTestCase() { QVERIFY(!QCoreApplication::instance()->inherits("QGuiApplication")); }

    void feedIsInterpretedAndAnnounced() {
        Terminal terminal;
        QSignalSpy changed(&terminal, &Terminal::screenChanged);
        QSignalSpy titles(&terminal, &Terminal::titleChanged);
        QSignalSpy bells(&terminal, &Terminal::bell);
        // The first BEL ends the title sequence and the second one rings; bold is an attribute and
        // leaves no text, so the line reads 'one two'.
        terminal.feed(QByteArrayView("one\x1b[1m two\r\n\x1b]0;named\x07\x07"));
        terminal.feed(QStringLiteral("中文"));
        // One screenChanged per feed call, however many changes its bytes make.
        QCOMPARE(changed.count(), 2);
        QCOMPARE(terminal.bufferText().split(QLatin1Char('\n')).mid(0, 2),
                 (QStringList{QStringLiteral("one two"), QStringLiteral("中文")}));
        QCOMPARE(titles.count(), 1);
        QCOMPARE(titles.at(0).at(0).toString(), QStringLiteral("named"));
        QCOMPARE(bells.count(), 1);
        QVERIFY(!terminal.emulator().takeDamage().isEmpty());
    }

    void aFrameIsAnnouncedWhenTheProgramEndsIt() {
        Terminal terminal;
        QSignalSpy changed(&terminal, &Terminal::screenChanged);
        // Mode 2026 holds announcements while set: text written inside it changes the screen but
        // signals nothing until the mode is reset.
        terminal.feed(QByteArrayView("\x1b[?2026hhalf"));
        terminal.feed(QByteArrayView(" a frame"));
        QCOMPARE(changed.count(), 0);
        terminal.feed(QByteArrayView("\x1b[?2026l"));
        QCOMPARE(changed.count(), 1);
        const TerminalDamage damage = terminal.emulator().takeDamage();
        // The damage held back during the frame starts at the first row, where the frame was
        // written.
        QCOMPARE(damage.firstRow, 0);
        QVERIFY(terminal.bufferText().startsWith(QStringLiteral("half a frame")));
    }

    void aFrameNeverEndedIsShownAfterAWhile() {
        Terminal terminal;
        QSignalSpy changed(&terminal, &Terminal::screenChanged);
        terminal.feed(QByteArrayView("\x1b[?2026hforgotten"));
        QCOMPARE(changed.count(), 0);
        // Waits up to five timeouts; the terminal gives up on the frame, drops the mode and
        // announces once, then the next feed announces normally, making two.
        QVERIFY(changed.wait(Terminal::synchronizedOutputTimeout * 5));
        QVERIFY(!terminal.emulator().synchronizedOutput());
        terminal.feed(QByteArrayView("!"));
        QCOMPARE(changed.count(), 2);
    }

    void aFrameCutOffByTheProgramsEndIsShown() {
        Terminal terminal;
        QSignalSpy changed(&terminal, &Terminal::screenChanged);
        QSignalSpy ended(&terminal, &Terminal::finished);
        // The child opens a frame and exits without closing it; the end of the process must not
        // leave the screen held.
        startScript(terminal, QStringLiteral("printf '\\033[?2026hcut off'"));
        QVERIFY(ended.wait(10000));
        QVERIFY(!terminal.emulator().synchronizedOutput());
        QVERIFY(changed.count() >= 1);
        QVERIFY(terminal.bufferText().contains(QStringLiteral("cut off")));
    }

    void windowSizeReachesTheChild() {
        Terminal terminal;
        QCOMPARE(terminal.windowSize().rows, 24);
        QCOMPARE(terminal.windowSize().columns, 80);
        terminal.resize(windowSize(30, 100, 700, 450));
        QCOMPARE(terminal.emulator().rows(), 30);
        QCOMPARE(terminal.emulator().columns(), 100);
        QCOMPARE(terminal.windowSize().pixelWidth, 700);
        QCOMPARE(terminal.windowSize().pixelHeight, 450);

        // The terminal's size, not one given with the request.
        ProcessStart request = shellScript(
            QStringLiteral("echo \"size $(stty size)\"; read x; echo \"size $(stty size)\""));
        // A different size in the request is ignored: the child reads 30 by 100 from stty, which
        // prints rows then columns.
        request.size = windowSize(5, 5, 1, 1);
        terminal.start(request);
        QVERIFY(terminal.running());
        QVERIFY(waitForText(terminal, QStringLiteral("size 30 100")));

        QSignalSpy ended(&terminal, &Terminal::finished);
        // Resized while the child waits in read; the carriage return ends that read and the second
        // stty must show the new size.
        terminal.resize(windowSize(40, 120, 840, 600));
        QCOMPARE(terminal.emulator().rows(), 40);
        terminal.send(QStringLiteral("\r"));
        QVERIFY(waitForText(terminal, QStringLiteral("size 40 120")));
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 10000);
        // The script ends normally after its second echo, so the exit code is 0.
        QCOMPARE(ended.at(0).at(0).value<std::optional<int>>(), std::optional<int>(0));
    }

    void windowSizeBelowOneCellIsOneCell() {
        Terminal terminal;
        // Rows and columns below one become one; negative pixel sizes become 0.
        terminal.resize(windowSize(0, -3, -1, -20));
        const WindowSize size = terminal.windowSize();
        QCOMPARE(size.rows, 1);
        QCOMPARE(size.columns, 1);
        QCOMPARE(size.pixelWidth, 0);
        QCOMPARE(size.pixelHeight, 0);
        QCOMPARE(terminal.emulator().rows(), 1);
        QCOMPARE(terminal.emulator().columns(), 1);
    }

    void sendReachesTheChildAndIsAnnounced() {
        Terminal terminal;
        QSignalSpy sent(&terminal, &Terminal::textSent);
        // Sent before any child runs: nothing is delivered, no textSent is emitted, and the text
        // never shows up later.
        terminal.send(QStringLiteral("lost\r"));
        QCOMPARE(sent.count(), 0);
        startScript(terminal, QStringLiteral("echo ready; read line; echo \"got:[$line]\""));
        QVERIFY(waitForText(terminal, QStringLiteral("ready")));
        // Non-ASCII input must reach the child intact and come back in the echoed line.
        terminal.send(QStringLiteral("中 text\r"));
        QCOMPARE(sent.count(), 1);
        QVERIFY(waitForText(terminal, QStringLiteral("got:[中 text]")));
        QVERIFY(!terminal.bufferText().contains(QStringLiteral("lost")));
    }

    // Keys encoded by the emulator and its answers to the program's queries reach the child.
    void keysAndAnswersReachTheChild() {
        Terminal terminal;
        // Raw mode without echo lets bytes reach head unchanged and unseen, and tr turns each
        // escape into E so answers become readable. After 'ready' the cursor is at row 1, column
        // 6, so the 6-byte position report is ESC[1;6R; the Up key in normal cursor mode is the
        // 3-byte ESC[A.
        startScript(terminal, QStringLiteral("stty raw -echo; printf 'ready\\033[6n'; "
                                             "head -c 6 | tr '\\033' E; printf ' '; "
                                             "head -c 3 | tr '\\033' E; printf ' done'"));
        QVERIFY(waitForText(terminal, QStringLiteral("ready")));
        QVERIFY(waitForText(terminal, QStringLiteral("E[1;6R")));
        terminal.emulator().sendKey(TerminalKey::Up, TerminalModifier::None);
        QVERIFY(waitForText(terminal, QStringLiteral("E[1;6R E[A done")));
    }

    void exitCodeIsReported_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<std::optional<int>>("expected");
        QTest::newRow("0") << QStringLiteral("exit 0") << std::optional<int>(0);
        QTest::newRow("255") << QStringLiteral("exit 255") << std::optional<int>(255);
        // A shell killed by a signal has no exit code, reported as an empty optional.
        QTest::newRow("signal") << QStringLiteral("kill -9 $$") << std::optional<int>();
    }

    void exitCodeIsReported() {
        QFETCH(QString, script);
        QFETCH(std::optional<int>, expected);
        Terminal terminal;
        QSignalSpy ended(&terminal, &Terminal::finished);
        startScript(terminal, script);
        QVERIFY(ended.wait(10000));
        QCOMPARE(ended.count(), 1);
        QCOMPARE(ended.at(0).at(0).value<std::optional<int>>(), expected);
        QVERIFY(!terminal.running());
    }

    void terminateEndsTheChild() {
        Terminal terminal;
        QSignalSpy ended(&terminal, &Terminal::finished);
        // exec replaces the shell with sleep, so terminate() reaches sleep itself, which dies by
        // signal and leaves no exit code.
        startScript(terminal, QStringLiteral("echo started; exec sleep 30"));
        QVERIFY(waitForText(terminal, QStringLiteral("started")));
        terminal.terminate();
        QVERIFY(ended.wait(10000));
        QCOMPARE(ended.at(0).at(0).value<std::optional<int>>(), std::optional<int>());
    }

    void whatAnEndedChildLeftOnDoesNotOutliveIt() {
        // A full-screen program cut off in the middle of its output, as when a connection drops.
        Terminal terminal;
        QSignalSpy ended(&terminal, &Terminal::finished);
        terminal.feed(QByteArrayView("shell line\r\n"));
        // The child switches to the alternate screen, hides the cursor, turns on mouse, bracketed
        // paste, focus, application cursor and keypad, reverse video and insert modes, sets a
        // scroll region and red text, and starts a title without ending it, then is killed.
        startScript(terminal,
                    QStringLiteral("printf 'before\\033[?1049h\\033[?25l\\033[?1000h\\033[?1006h"
                                   "\\033[?2004h\\033[?1004h\\033[?1h\\033=\\033[?5h\\033[4h"
                                   "\\033[3;5r\\033[31mfull\\033]0;cut off'; exec sleep 30"));
        QVERIFY(waitForText(terminal, QStringLiteral("full")));
        terminal.terminate();
        QVERIFY(ended.wait(10000));
        // Written after the child ended, so it shows how the terminal was left: on the main screen
        // 'after' follows 'before', while 'full' stayed on the alternate screen.
        terminal.feed(QByteArrayView("\r\nafter\r\n"));

        const TerminalEmulator& emulator = terminal.emulator();
        QVERIFY(!emulator.alternateScreen());
        QVERIFY(emulator.cursorVisible());
        QVERIFY(!emulator.reverseVideo());
        const TerminalInputModes& modes = emulator.inputModes();
        QCOMPARE(modes.mouseTracking, MouseTracking::None);
        QCOMPARE(modes.mouseEncoding, MouseEncoding::Default);
        QVERIFY(!modes.bracketedPaste);
        QVERIFY(!modes.focusEvents);
        QVERIFY(!modes.applicationCursor);
        QVERIFY(!modes.applicationKeypad);
        const QStringList lines = terminal.bufferText().split(QLatin1Char('\n'));
        QCOMPARE(lines.mid(0, 3), (QStringList{QStringLiteral("shell line"),
                                               QStringLiteral("before"), QStringLiteral("after")}));
        // The third visible row holds 'after'; its default colour shows that the red set by the
        // child was dropped.
        const TerminalCell& written = emulator.line(emulator.scrollbackCount() + 2).cells.at(0);
        QCOMPARE(written.fg, quint32(CellColor::Default));
        // Five more lines must scroll the whole screen in order, which they would not do inside
        // the child's 3;5 scroll region.
        terminal.feed(QByteArrayView("1\r\n2\r\n3\r\n4\r\n5"));
        QVERIFY(terminal.bufferText().contains(QStringLiteral("after\n1\n2\n3\n4\n5")));
    }

    void startIsRefusedWhileAChildRuns() {
        Terminal terminal;
        QSignalSpy failed(&terminal, &Terminal::startFailed);
        startScript(terminal, QStringLiteral("echo first; exec sleep 30"));
        // Refused while the first child runs: its output never appears and no startFailed is
        // emitted.
        startScript(terminal, QStringLiteral("echo second"));
        QVERIFY(waitForText(terminal, QStringLiteral("first")));
        QTest::qWait(100);
        QVERIFY(!terminal.bufferText().contains(QStringLiteral("second")));
        QCOMPARE(failed.count(), 0);
    }

    void launchFailureIsWrittenIntoTheTerminal() {
        // With no file descriptor left, no pseudo-terminal can be made.
        Terminal terminal;
        QSignalSpy failed(&terminal, &Terminal::startFailed);
        QSignalSpy ended(&terminal, &Terminal::finished);
        terminal.feed(QByteArrayView("before"));
        rlimit original{};
        QVERIFY(::getrlimit(RLIMIT_NOFILE, &original) == 0);
        rlimit none = original;
        // dup returns the lowest free descriptor; closing it and setting the soft limit to its
        // number leaves no descriptor available for start().
        const int lowestFree = ::dup(0);
        ::close(lowestFree);
        none.rlim_cur = rlim_t(lowestFree);
        QVERIFY(::setrlimit(RLIMIT_NOFILE, &none) == 0);
        terminal.start(shellScript(QStringLiteral("true")));
        // Restored at once so the rest of the test and the process can open files again.
        QVERIFY(::setrlimit(RLIMIT_NOFILE, &original) == 0);

        QCOMPARE(failed.count(), 1);
        const QString error = failed.at(0).at(0).toString();
        QVERIFY(!error.isEmpty());
        QVERIFY(!terminal.running());
        const QStringList shown = terminal.bufferText().split(QLatin1Char('\n'));
        QCOMPARE(shown.at(0), QStringLiteral("before"));
        // The message goes on its own line after 'before', though no newline was fed.
        QCOMPARE(shown.at(1), QStringLiteral("Process launch failed: ") + error);
        // A failed launch never emits finished, checked after a short wait.
        QTest::qWait(50);
        QCOMPARE(ended.count(), 0);
    }

    void anExecutableThatCannotRunIsNamedOnOneLine_data() {
        QTest::addColumn<QString>("executable");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a missing program")
            << QStringLiteral("/nonexistent/shell") << QStringLiteral("/nonexistent/shell");
        QTest::newRow("a path holding a line break and an escape sequence")
            << QStringLiteral("/nonexistent/a\nb\x1b[2Jc")
            << QStringLiteral("/nonexistent/a\uFFFDb\uFFFD[2Jc");
    }

    void anExecutableThatCannotRunIsNamedOnOneLine() {
        QFETCH(QString, executable);
        QFETCH(QString, shown);
        Terminal terminal;
        QSignalSpy ended(&terminal, &Terminal::finished);
        terminal.feed(QByteArrayView("before\r\n"));
        ProcessStart request = shellScript(QString());
        request.executable = executable;
        request.arguments.clear();
        terminal.start(request);
        QVERIFY(ended.wait(10000));
        // The child exits with 127, and the terminal shows the path and the ENOENT message on one
        // line, with nothing after it on the next.
        QCOMPARE(ended.at(0).at(0).value<std::optional<int>>(), std::optional<int>(127));
        QCOMPARE(terminal.bufferText().split(QLatin1Char('\n')).mid(0, 3),
                 (QStringList{QStringLiteral("before"),
                              shown + QStringLiteral(": ") + qt_error_string(ENOENT), QString()}));
    }

    void destroyingTheTerminalEndsTheChild_data() {
        QTest::addColumn<QString>("traps");
        QTest::addColumn<bool>("stubborn");
        QTest::newRow("plain") << QString() << false;
        QTest::newRow("deaf to SIGTERM and SIGHUP") << QStringLiteral("trap '' TERM HUP; ") << true;
    }

    void destroyingTheTerminalEndsTheChild() {
        QFETCH(QString, traps);
        QFETCH(bool, stubborn);
        // The shell writes its pid here before exec, so the test can watch the process after the
        // Terminal and its signals are gone.
        const QString pidFile = QDir(QDir::homePath()).filePath(QStringLiteral("child.pid"));
        auto terminal = std::make_unique<Terminal>();
        QSignalSpy ended(terminal.get(), &Terminal::finished);
        startScript(*terminal,
                    traps +
                        QStringLiteral("echo $$ > '%1'; echo started; exec sleep 30").arg(pidFile));
        QVERIFY(waitForText(*terminal, QStringLiteral("started")));
        QFile file(pidFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const pid_t pid = pid_t(file.readAll().trimmed().toInt());
        QVERIFY(pid > 0);
        // Destroying the terminal must end the child without any finished signal, as the spy's
        // count of 0 shows.
        terminal.reset();
        // The terminal went without waiting out the grace period of a child that ignores the
        // polite requests; the child is killed and reaped later.
        if (stubborn)
            QCOMPARE(::kill(pid, 0), 0);
        // kill with signal 0 only probes; ESRCH means the process no longer exists.
        QVERIFY(QTest::qWaitFor([pid] { return ::kill(pid, 0) == -1 && errno == ESRCH; }, 10000));
        QCOMPARE(ended.count(), 0);
    }
};

KELVO_TEST_MAIN(TerminalTest)
#include "tst_terminal.moc"
