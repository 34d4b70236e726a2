/*
 * Exercises PtyProcess end to end by starting real children (/bin/sh scripts, env, cat, yes, pwd)
 * on a terminal and checking what they see and what comes back. Run owns one PtyProcess and
 * records, through its signals, all output, the output as it stood when finished() arrived, the
 * finish count, the exit status and each exec failure. Tests spin the event loop with
 * QTest::qWaitFor for up to ten seconds, because output and finish reports arrive only while it
 * turns. Helpers inspect the process table and /proc to tell whether a child is still alive, a
 * zombie or reaped. ChildReaper::waitForAll is used to check that children left behind by
 * destroyed processes still end.
 */
#include "KelvoTest.h"

#include "Terminal/ChildReaper.h"
#include "Terminal/PtyProcess.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <memory>
#include <pthread.h>
#include <sys/wait.h>
#include <vector>

namespace {

// Run::start fills this in when a request has no environment. The child's environment is exactly
// the given list, so without it scripts could not find head, tr or sleep.
const QStringList BasicEnvironment{QStringLiteral("PATH=/usr/bin:/bin")};

// One child with everything it wrote and its end report, as seen when finished() came.
struct Run {
    // Each Run owns its process. The destroy tests reset this pointer to delete the PtyProcess
    // while its child is still running.
    std::unique_ptr<PtyProcess> process = std::make_unique<PtyProcess>();
    QByteArray output;
    // Copied inside the finished handler, so tests can check that everything written before the
    // exit had been delivered before finished().
    QByteArray outputAtFinish;
    int finishCount = 0;
    std::optional<int> exitStatus;
    // Each execFailed() as "<executable>|<reason>", and whether finished() had come already.
    QStringList execFailures;
    // Set from finishCount in the execFailed handler. It is true only if the failure came after
    // finished().
    bool execFailedAfterFinish = false;

    Run() {
        // Each connection uses the process as its context object, so Qt drops it when the process
        // is destroyed and the lambdas never run for a deleted process.
        QObject::connect(process.get(), &PtyProcess::outputReceived, process.get(),
                         [this](QByteArrayView data) { output.append(data); });
        QObject::connect(process.get(), &PtyProcess::execFailed, process.get(),
                         [this](const QString& executable, const QString& reason) {
                             execFailures.append(executable + u'|' + reason);
                             execFailedAfterFinish = finishCount > 0;
                         });
        QObject::connect(process.get(), &PtyProcess::finished, process.get(),
                         [this](std::optional<int> status) {
                             outputAtFinish = output;
                             exitStatus = status;
                             ++finishCount;
                         });
    }

    bool start(ProcessStart request) {
        // An empty list is always replaced here. A test cannot hand a child an empty environment
        // through Run.
        if (request.environment.isEmpty())
            request.environment = BasicEnvironment;
        QString error;
        const bool ok = process->start(request, &error);
        // The error text is only logged; callers see nothing but the bool.
        if (!ok)
            qWarning() << "start failed:" << error;
        return ok;
    }

    // The whole script is one argument after -c, so all quoting inside it is left to sh.
    bool startScript(const QString& script, WindowSize size = {}) {
        ProcessStart request;
        request.executable = QStringLiteral("/bin/sh");
        request.arguments = {QStringLiteral("-c"), script};
        request.size = size;
        return start(request);
    }

    bool waitForOutput(const QByteArray& text) {
        // Output grows only from outputReceived, which is delivered while qWaitFor processes
        // events.
        return QTest::qWaitFor([&] { return output.contains(text); }, 10000);
    }
    bool waitForFinish() {
        return QTest::qWaitFor([&] { return finishCount > 0; }, 10000);
    }
};

bool isGone(pid_t pid) {
    errno = 0;
    // A non-blocking waitpid fails with ECHILD only when the pid is no longer a child that can be
    // waited for. A running child gives 0 instead. A zombie child would be reaped by this very
    // call and still make the function return false.
    const bool reaped = ::waitpid(pid, nullptr, WNOHANG) == -1 && errno == ECHILD;
    return reaped && ::kill(pid, 0) == -1 && errno == ESRCH;
}

// Reaped by someone else: no process, not even a zombie, has the pid. Reaps nothing itself.
bool isReaped(pid_t pid) {
    // Signal 0 only probes existence. ESRCH means nothing holds the pid, not even a zombie. errno
    // is read only when kill has failed.
    return ::kill(pid, 0) == -1 && errno == ESRCH;
}

// Alive and not a zombie, from /proc/<pid>/stat's state field.
bool isAlive(pid_t pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    // The process name sits in parentheses and may itself contain ')' or spaces, so the last ')'
    // is used. The state letter is two bytes after it, past a space. For example, in "123 (sh) S
    // 1", ')' is at index 7 and the state 'S' is at 9.
    const qsizetype afterName = line.lastIndexOf(')');
    // A stat file that cannot be opened, as when the pid is gone, counts as not alive.
    return afterName > 0 && line.size() > afterName + 2 && line.at(afterName + 2) != 'Z';
}

// TERM and HUP are ignored, and dispositions set to ignore stay ignored across exec. The sleep
// therefore ends only by a signal it cannot ignore.
const QString StubbornScript = QStringLiteral("trap '' TERM HUP; echo ready; exec sleep 100");

// A signal mask line of /proc/<pid>/status, bit n - 1 standing for signal n.
quint64 statusMask(const QByteArray& status, const QByteArray& field) {
    // The field is passed with its colon, and the value after it is read as hexadecimal.
    for (const QByteArray& line : status.split('\n')) {
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().toULongLong(nullptr, 16);
    }
    // A missing field gives all bits set, so a comparison against zero fails rather than passing
    // by accident.
    return ~quint64(0);
}

} // namespace

class PtyProcessTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void exitStatus_data();
    void exitStatus();
    void unrunnableExecutable_data();
    void unrunnableExecutable();
    void runnableExecutableReportsNoExecFailure_data();
    void runnableExecutableReportsNoExecFailure();
    void environmentIsExactlyTheList();
    void argumentVector_data();
    void argumentVector();
    void windowSizeAtStartAndAfterResize();
    void outputBeforeExitIsDeliveredFirst();
    void floodBeforeExitIsDeliveredWhole();
    void inputReachesTheChild();
    void largeInputIsWrittenInFull();
    void manyWritesArriveWholeAndInOrder();
    void inputWithoutChildIsDropped();
    void answersToAChildThatNeverReadsStayBounded();
    void answersGiveWayToTypedInput();
    void outputAfterTypedInputIsAnnounced_data();
    void outputAfterTypedInputIsAnnounced();
    void terminateSendsSigterm();
    void terminateHangsUpAChildThatIgnoresSigterm();
    void terminateWithoutChildDoesNothing();
    void eventLoopTurnsUnderFlood();
    void startRefusedWhileRunning();
    void restartAfterFinish();
    void signalsResetInChild();
    void destroyingKillsStubbornChildWithoutWaiting();
    void destroyingHangsUpTheTerminal();
    void destroyingAfterExitBeforeReport();
    void quittingEndsEveryStubbornChild();
    void workingDirectory_data();
    void workingDirectory();
};

// An empty optional is expected when the child dies by a signal, since there is then no exit code
// to report.
void PtyProcessTest::exitStatus_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<std::optional<int>>("expected");
    QTest::newRow("zero") << "exit 0" << std::optional<int>(0);
    QTest::newRow("three") << "exit 3" << std::optional<int>(3);
    QTest::newRow("255") << "exit 255" << std::optional<int>(255);
    // In sh -c, $$ is the shell itself, so it kills itself rather than a subprocess.
    QTest::newRow("killed") << "kill -KILL $$" << std::optional<int>();
    QTest::newRow("terminated") << "kill -TERM $$" << std::optional<int>();
}

void PtyProcessTest::exitStatus() {
    QFETCH(QString, script);
    QFETCH(std::optional<int>, expected);
    Run run;
    QVERIFY(run.startScript(script));
    const pid_t pid = run.process->pid();
    QVERIFY(pid > 0);
    QVERIFY(run.process->isRunning());
    QVERIFY(run.waitForFinish());
    QCOMPARE(run.finishCount, 1);
    QCOMPARE(run.exitStatus, expected);
    QVERIFY(!run.process->isRunning());
    QVERIFY(isGone(pid));
}

void PtyProcessTest::unrunnableExecutable_data() {
    QTest::addColumn<QString>("executable");
    QTest::addColumn<int>("reason");
    // The expected execFailed reason is qt_error_string of this errno. The status is always 127,
    // and the report comes once and before finished().
    QTest::newRow("missing") << QStringLiteral("/nonexistent/kelvo-no-such-program") << ENOENT;
    QTest::newRow("directory") << QStringLiteral("/tmp") << EACCES;
    // No PATH search: a bare name is a relative path that does not exist in the home folder.
    QTest::newRow("bare name") << QStringLiteral("sh") << ENOENT;
    // An empty path gives ENOENT, the same as a missing file.
    QTest::newRow("empty path") << QString() << ENOENT;
}

void PtyProcessTest::unrunnableExecutable() {
    QFETCH(QString, executable);
    QFETCH(int, reason);
    Run run;
    ProcessStart request;
    request.executable = executable;
    // The working directory is the home folder, where no file named "sh" exists, so the bare name
    // fails as a relative path.
    request.workingDirectory = kelvo::test::homePath();
    QVERIFY(run.start(request));
    QVERIFY(run.waitForFinish());
    QCOMPARE(run.exitStatus, std::optional<int>(127));
    QCOMPARE(run.execFailures, QStringList{executable + u'|' + qt_error_string(reason)});
    QVERIFY(!run.execFailedAfterFinish);
}

void PtyProcessTest::runnableExecutableReportsNoExecFailure_data() {
    QTest::addColumn<QString>("script");
    QTest::newRow("a program that succeeds") << QStringLiteral("exit 0");
    // A child that exits with 127 by its own choice must not be reported as an exec failure. The
    // test therefore requires the distinction not to rest on the exit status alone.
    QTest::newRow("a program that exits with 127 itself") << QStringLiteral("exit 127");
    // sh itself was started; its own failed exec is not an exec failure of PtyProcess.
    QTest::newRow("a program that runs a missing one") << QStringLiteral("exec /nonexistent/x");
}

void PtyProcessTest::runnableExecutableReportsNoExecFailure() {
    QFETCH(QString, script);
    Run run;
    QVERIFY(run.startScript(script));
    QVERIFY(run.waitForFinish());
    QCOMPARE(run.execFailures, QStringList());
}

void PtyProcessTest::environmentIsExactlyTheList() {
    // Set in this process only: the child must not see it, which shows that the list replaces the
    // inherited environment instead of adding to it.
    qputenv("KELVO_INHERITED_MARKER", "1");
    const QStringList environment{QStringLiteral("ALPHA=1"), QStringLiteral("EMPTY="),
                                  QStringLiteral("ODD=a b; $(x) 'q' \"w\" 中文")};
    Run run;
    ProcessStart request;
    request.executable = QStringLiteral("/usr/bin/env");
    request.environment = environment;
    QVERIFY(run.start(request));
    QVERIFY(run.waitForFinish());
    QCOMPARE(run.exitStatus, std::optional<int>(0));
    // The terminal turns each \n into \r\n, so lines are split on that. Both lists are sorted so
    // that the order env prints in does not matter.
    QStringList seen =
        QString::fromUtf8(run.output).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    seen.sort();
    QStringList expected = environment;
    expected.sort();
    QCOMPARE(seen, expected);
    qunsetenv("KELVO_INHERITED_MARKER");
}

void PtyProcessTest::argumentVector_data() {
    QTest::addColumn<std::optional<QString>>("argumentZero");
    QTest::addColumn<QByteArray>("expectedZero");
    // argumentZero, when set, becomes the child's argv[0]; by default argv[0] is the executable
    // path.
    QTest::newRow("login style") << std::optional<QString>(QStringLiteral("-sh"))
                                 << QByteArray("-sh");
    QTest::newRow("default") << std::optional<QString>() << QByteArray("/bin/sh");
}

void PtyProcessTest::argumentVector() {
    QFETCH(std::optional<QString>, argumentZero);
    QFETCH(QByteArray, expectedZero);
    const QString odd = QStringLiteral("a b; $(touch x) 'q' \"w\" *");
    Run run;
    ProcessStart request;
    request.executable = QStringLiteral("/bin/sh");
    request.argumentZero = argumentZero;
    // With -c and no name after the script, $0 is the shell's own argument zero.
    request.arguments = {QStringLiteral("-c"), QStringLiteral("printf '<%s>\\n' \"$0\"")};
    QVERIFY(run.start(request));
    QVERIFY(run.waitForFinish());
    QVERIFY2(run.output.endsWith(QByteArray("<" + expectedZero + ">\r\n")), run.output.constData());

    Run second;
    request.argumentZero.reset();
    // "name" becomes $0 and the odd string becomes $1, one argument untouched by any shell
    // parsing. The format is reused for both arguments, so the expected output is "<odd><1>" with
    // no line end.
    request.arguments = {QStringLiteral("-c"), QStringLiteral("printf '<%s>' \"$1\" \"$#\""),
                         QStringLiteral("name"), odd};
    QVERIFY(second.start(request));
    QVERIFY(second.waitForFinish());
    QCOMPARE(QString::fromUtf8(second.output), "<" + odd + "><1>");
}

void PtyProcessTest::windowSizeAtStartAndAfterResize() {
    Run run;
    // stty size prints the terminal's rows and columns, so the first two fields must read back as
    // "30 100". The pixel sizes are not checked.
    QVERIFY(run.startScript(QStringLiteral("stty size; read x; stty size"),
                            WindowSize{30, 100, 700, 480}));
    QVERIFY(run.waitForOutput("30 100\r\n"));
    run.process->resize(WindowSize{40, 120, 840, 640});
    // The newline releases the read, so the second stty runs only after the resize.
    run.process->write("\n");
    QVERIFY(run.waitForFinish());
    QVERIFY2(run.output.contains("40 120\r\n"), run.output.constData());
}

void PtyProcessTest::outputBeforeExitIsDeliveredFirst() {
    Run run;
    QVERIFY(run.startScript(QStringLiteral(
        "i=0; while [ $i -lt 3000 ]; do echo line$i; i=$((i+1)); done; printf LAST; exit 4")));
    QVERIFY(run.waitForFinish());
    QCOMPARE(run.exitStatus, std::optional<int>(4));
    QVERIFY(run.outputAtFinish.contains("line0\r\nline1\r\n"));
    QVERIFY(run.outputAtFinish.contains("line2999\r\n"));
    QVERIFY(run.outputAtFinish.endsWith("LAST"));
    // Exactly 3000 line ends, so no line was lost or repeated.
    QCOMPARE(run.outputAtFinish.count("\r\n"), 3000);
}

void PtyProcessTest::floodBeforeExitIsDeliveredWhole() {
    // Far more than the terminal and the reader's queue hold, written as fast as it goes.
    Run run;
    QVERIFY(run.startScript(
        QStringLiteral("head -c 3000000 /dev/zero | tr '\\0' x; printf END; exit 3")));
    QVERIFY(run.waitForFinish());
    QCOMPARE(run.exitStatus, std::optional<int>(3));
    QCOMPARE(run.outputAtFinish.size(), 3000003);
    QVERIFY(run.outputAtFinish.endsWith("xEND"));
    QCOMPARE(run.outputAtFinish.count('x'), 3000000);
}

void PtyProcessTest::inputReachesTheChild() {
    Run run;
    QVERIFY(run.startScript(QStringLiteral("read line; echo \"got:$line\"")));
    run.process->write("hello world\n");
    QVERIFY(run.waitForFinish());
    QVERIFY2(run.output.contains("got:hello world\r\n"), run.output.constData());
}

void PtyProcessTest::largeInputIsWrittenInFull() {
    Run run;
    // Raw mode with no echo: the input is not cut by the line editor, and nothing is echoed back
    // into the output.
    QVERIFY(run.startScript(QStringLiteral("stty raw -echo; echo ready; head -c 300000 | wc -c")));
    QVERIFY(run.waitForOutput("ready"));
    // Far more than the terminal takes in one go, so write has to keep the rest and feed it in as
    // the child reads.
    run.process->write(QByteArray(300000, 'a'));
    QVERIFY(run.waitForFinish());
    QCOMPARE(run.exitStatus, std::optional<int>(0));
    QVERIFY2(run.output.contains("300000"), run.output.constData());
}

// Writes of every size pile up while the child is slow to read; what it reads is exactly what
// was written, in order.
void PtyProcessTest::manyWritesArriveWholeAndInOrder() {
    QTemporaryDir dir;
    const QString received = dir.filePath(QStringLiteral("received"));
    QByteArray sent;
    for (int i = 0; sent.size() < 3000000; ++i) {
        // Piece sizes run from 1 to 70000, stepped by the prime 7919, and each piece starts with a
        // digit. For example, i=1 gives 7920 bytes of 'b' that start with '1'.
        const int size = (i * 7919) % 70000 + 1;
        QByteArray piece(size, char('a' + i % 26));
        piece[0] = char('0' + i % 10);
        sent += piece;
    }
    Run run;
    QVERIFY(
        run.startScript(QStringLiteral("stty raw -echo; echo ready; sleep 0.2; head -c %1 > '%2'")
                            .arg(sent.size())
                            .arg(received)));
    QVERIFY(run.waitForOutput("ready"));
    for (qsizetype at = 0; at < sent.size();) {
        // The write sizes follow their own pattern, so they do not line up with the piece
        // boundaries. For example, at=0 and at=1 each write 1 byte and at=3 writes 2, always
        // capped by what is left.
        const qsizetype size = qMin<qsizetype>((at / 3) % 70000 + 1, sent.size() - at);
        run.process->write(QByteArrayView(sent).sliced(at, size));
        at += size;
    }
    QVERIFY(run.waitForFinish());
    QFile file(received);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll() == sent);
    // Once the child has read everything, no queued input may remain.
    QCOMPARE(run.process->pendingInput(), 0);
}

void PtyProcessTest::inputWithoutChildIsDropped() {
    Run run;
    // Written before any child exists; it must be dropped rather than kept for the child started
    // next.
    run.process->write("before start\n");
    QVERIFY(run.startScript(QStringLiteral("read line; echo \"got:$line\"")));
    run.process->write("inside\n");
    QVERIFY(run.waitForFinish());
    QVERIFY(run.output.contains("got:inside\r\n"));
    QVERIFY(!run.output.contains("before start"));
    // After the child has ended, writing and resizing change nothing and do not start anything.
    run.process->write("after end\n");
    run.process->resize(WindowSize{});
    QVERIFY(!run.process->isRunning());
}

void PtyProcessTest::answersToAChildThatNeverReadsStayBounded() {
    Run run;
    QVERIFY(run.startScript(QStringLiteral("echo ready; exec sleep 100")));
    QVERIFY(run.waitForOutput("ready"));
    // One fixed answer string, queued 200000 times for a child that never reads.
    const QByteArray answer = "\x1b[?65;4;1;2;6;21;22;17;28c";
    for (int i = 0; i < 200000; ++i)
        run.process->writeAnswer(answer);
    QVERIFY(run.process->pendingInput() > 0);
    // Queued answers are capped at 64 KiB.
    QVERIFY(run.process->pendingInput() <= 64 * 1024);
}

void PtyProcessTest::answersGiveWayToTypedInput() {
    const QString marker = kelvo::test::homePath() + QStringLiteral("/read-now");
    const QString received = kelvo::test::homePath() + QStringLiteral("/received");
    Run run;
    // The child reads nothing until the marker file appears, so all input stays queued until then.
    QVERIFY(run.startScript(QStringLiteral("stty raw -echo; echo ready; "
                                           "while [ ! -e '%1' ]; do sleep 0.05; done; "
                                           "head -c 300003 > '%2'")
                                .arg(marker, received)));
    QVERIFY(run.waitForOutput("ready"));
    run.process->write(QByteArray(300000, 'a'));
    // Typed input above 64 KiB stays queued, so the cap that bounds answers does not cut typed
    // input.
    QVERIFY(run.process->pendingInput() > 64 * 1024);
    for (int i = 0; i < 100; ++i)
        run.process->writeAnswer("ANSWER");
    run.process->write("END");
    QVERIFY(QFile(marker).open(QIODevice::WriteOnly));
    QVERIFY(run.waitForFinish());
    QFile file(received);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The child reads exactly 300003 bytes, which must be the typed bytes followed by END. None of
    // the 100 answers may land among them.
    QVERIFY(file.readAll() == QByteArray(300000, 'a') + "END");
}

void PtyProcessTest::outputAfterTypedInputIsAnnounced_data() {
    QTest::addColumn<bool>("typed");
    QTest::addColumn<bool>("afterAnotherChild");
    QTest::newRow("typed input") << true << false;
    QTest::newRow("typed input, second child") << true << true;
    QTest::newRow("an answer") << false << false;
}

void PtyProcessTest::outputAfterTypedInputIsAnnounced() {
    QFETCH(bool, typed);
    QFETCH(bool, afterAnotherChild);
    Run run;
    if (afterAnotherChild) {
        // A first child floods and finishes, to check that the announcement still works for a
        // later child of the same process.
        QVERIFY(run.startScript(QStringLiteral("head -c 300000 /dev/zero | tr '\\0' x")));
        QVERIFY(run.waitForFinish());
    }
    int announced = 0;
    qsizetype outputWhenAnnounced = -1;
    // Counts outputAfterInput and records the output size at the first announcement.
    QObject::connect(run.process.get(), &PtyProcess::outputAfterInput, run.process.get(), [&] {
        if (announced++ == 0)
            outputWhenAnnounced = run.output.size();
    });
    // The child stays, so what it wrote comes through the reader rather than the exit's drain.
    QVERIFY(run.startScript(
        QStringLiteral("i=0; while [ $i -lt 500 ]; do echo before$i; i=$((i+1)); done; "
                       "echo ready; read line; echo \"got:$line\"; exec sleep 100")));
    QVERIFY(run.waitForOutput("ready"));
    // 500 lines and "ready" have already come, yet nothing may be announced before any input.
    QCOMPARE(announced, 0);
    const qsizetype outputAtInput = run.output.size();
    if (typed)
        run.process->write("x\n");
    else
        run.process->writeAnswer("x\n");
    QVERIFY(run.waitForOutput("got:x"));
    if (typed) {
        QVERIFY(QTest::qWaitFor([&] { return announced >= 1; }, 10000));
        // The announcement must follow output that came after the input, so the output is larger
        // than it was when the input was written.
        QVERIFY(outputWhenAnnounced > outputAtInput);
    } else {
        // writeAnswer must never trigger the announcement.
        QCOMPARE(announced, 0);
    }
}

void PtyProcessTest::terminateSendsSigterm() {
    Run run;
    QVERIFY(run.startScript(
        QStringLiteral("trap 'echo got-term; exit 7' TERM; echo ready; while :; do sleep 0.05; "
                       "done")));
    QVERIFY(run.waitForOutput("ready"));
    run.process->terminate();
    QVERIFY(run.waitForFinish());
    QCOMPARE(run.exitStatus, std::optional<int>(7));
    QVERIFY(run.outputAtFinish.contains("got-term"));
}

void PtyProcessTest::terminateHangsUpAChildThatIgnoresSigterm() {
    Run run;
    // As an interactive shell does.
    QVERIFY(run.startScript(QStringLiteral("trap '' TERM; echo ready; exec sleep 100")));
    QVERIFY(run.waitForOutput("ready"));
    run.process->terminate();
    QVERIFY(run.waitForFinish());
    // The trap ignores TERM, so the empty status shows the child still ended, and by a signal.
    QCOMPARE(run.exitStatus, std::optional<int>());
}

void PtyProcessTest::terminateWithoutChildDoesNothing() {
    Run run;
    // Before any child exists this must do nothing and must not stop a later start. After the
    // finish it must not cause a second finished().
    run.process->terminate();
    QVERIFY(run.startScript(QStringLiteral("exit 0")));
    QVERIFY(run.waitForFinish());
    run.process->terminate();
    QCOMPARE(run.finishCount, 1);
}

void PtyProcessTest::eventLoopTurnsUnderFlood() {
    Run run;
    ProcessStart request;
    // yes writes without end. The zero-delay timer must still fire, so that reading its output
    // cannot starve the event loop.
    request.executable = QStringLiteral("/usr/bin/yes");
    QVERIFY(run.start(request));
    QVERIFY(run.waitForOutput("y\r\ny\r\n"));
    bool timerRan = false;
    QTimer::singleShot(0, [&] { timerRan = true; });
    QVERIFY(QTest::qWaitFor([&] { return timerRan; }, 10000));
    QVERIFY(run.process->isRunning());
    run.process->terminate();
    QVERIFY(run.waitForFinish());
    QCOMPARE(run.exitStatus, std::optional<int>());
}

void PtyProcessTest::startRefusedWhileRunning() {
    Run run;
    QVERIFY(run.startScript(QStringLiteral("read x; exit 5")));
    const pid_t pid = run.process->pid();
    ProcessStart again;
    again.executable = QStringLiteral("/bin/true");
    // Preset to "stale": a start refused while a child runs must return false, clear the error and
    // leave the pid and the child untouched.
    QString error = QStringLiteral("stale");
    QVERIFY(!run.process->start(again, &error));
    QVERIFY(error.isEmpty());
    QCOMPARE(run.process->pid(), pid);
    run.process->write("\n");
    QVERIFY(run.waitForFinish());
    QCOMPARE(run.exitStatus, std::optional<int>(5));
    QCOMPARE(run.finishCount, 1);
}

void PtyProcessTest::restartAfterFinish() {
    Run run;
    QVERIFY(run.startScript(QStringLiteral("echo first; exit 1")));
    QVERIFY(run.waitForFinish());
    QVERIFY(run.startScript(QStringLiteral("echo second; exit 2")));
    QVERIFY(QTest::qWaitFor([&] { return run.finishCount == 2; }, 10000));
    QCOMPARE(run.exitStatus, std::optional<int>(2));
    QVERIFY(run.output.contains("first\r\n"));
    QVERIFY(run.output.contains("second\r\n"));
}

void PtyProcessTest::signalsResetInChild() {
    // Both children are started while INT, PIPE and HUP are ignored and USR1 and TERM are blocked
    // in this thread. Everything is restored before any QVERIFY can return early.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction oldInt {
    }, oldPipe{}, oldHup{};
    ::sigaction(SIGINT, &ignore, &oldInt);
    ::sigaction(SIGPIPE, &ignore, &oldPipe);
    ::sigaction(SIGHUP, &ignore, &oldHup);
    sigset_t block, oldMask;
    sigemptyset(&block);
    sigaddset(&block, SIGUSR1);
    sigaddset(&block, SIGTERM);
    ::pthread_sigmask(SIG_BLOCK, &block, &oldMask);

    Run status;
    ProcessStart request;
    request.executable = QStringLiteral("/bin/cat");
    // cat prints its own status file, showing the masks it got through fork and exec.
    request.arguments = {QStringLiteral("/proc/self/status")};
    const bool statusStarted = status.start(request);
    Run interrupt;
    const bool interruptStarted =
        interrupt.startScript(QStringLiteral("kill -INT $$; echo survived; exit 0"));

    ::pthread_sigmask(SIG_SETMASK, &oldMask, nullptr);
    ::sigaction(SIGINT, &oldInt, nullptr);
    ::sigaction(SIGPIPE, &oldPipe, nullptr);
    ::sigaction(SIGHUP, &oldHup, nullptr);

    QVERIFY(statusStarted);
    QVERIFY(interruptStarted);
    QVERIFY(status.waitForFinish());
    // Only signals 1 to 31 are put back; real-time ones may stay ignored as inherited.
    constexpr quint64 classicSignals = 0x7fffffff;
    QCOMPARE(statusMask(status.output, "SigIgn:") & classicSignals, quint64(0));
    // The blocked mask must be wholly empty, real-time signals included.
    QCOMPARE(statusMask(status.output, "SigBlk:"), quint64(0));
    QVERIFY(interrupt.waitForFinish());
    QCOMPARE(interrupt.exitStatus, std::optional<int>());
    QVERIFY(!interrupt.output.contains("survived"));
}

void PtyProcessTest::destroyingKillsStubbornChildWithoutWaiting() {
    Run run;
    QVERIFY(run.startScript(StubbornScript));
    QVERIFY(run.waitForOutput("ready"));
    const pid_t pid = run.process->pid();
    // Destroys the PtyProcess while its child ignores both TERM and HUP.
    run.process.reset();
    // Returned while the child, deaf to SIGTERM and the hangup, still lives: no grace
    // period was waited for here.
    QVERIFY(isAlive(pid));
    // The pid must disappear within ten seconds without this test reaping it.
    QVERIFY(QTest::qWaitFor([pid] { return isReaped(pid); }, 10000));
    QCoreApplication::processEvents();
    // processEvents first delivers anything still queued; a destroyed process must never report
    // finished().
    QCOMPARE(run.finishCount, 0);
}

void PtyProcessTest::destroyingHangsUpTheTerminal() {
    // Interactive shells ignore SIGTERM; the hangup is what ends them without the SIGKILL.
    const QString marker = kelvo::test::homePath() + QStringLiteral("/hung-up");
    Run run;
    // Only the HUP trap can end this loop; it writes the marker and exits with 0.
    QVERIFY(run.startScript(QStringLiteral("trap '' TERM; trap 'echo hup > %1; exit 0' HUP; "
                                           "echo ready; while :; do sleep 0.05; done")
                                .arg(marker)));
    QVERIFY(run.waitForOutput("ready"));
    const pid_t pid = run.process->pid();
    run.process.reset();
    QVERIFY(QTest::qWaitFor([pid] { return isReaped(pid); }, 10000));
    QFile file(marker);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The marker holds "hup", so the hangup reached the child and its handler ran.
    QCOMPARE(file.readAll(), QByteArray("hup\n"));
}

void PtyProcessTest::destroyingAfterExitBeforeReport() {
    Run run;
    QVERIFY(run.startScript(QStringLiteral("exit 9")));
    const pid_t pid = run.process->pid();
    siginfo_t info{};
    // Wait for the exit without reaping, so the report is still on its way.
    QCOMPARE(::waitid(P_PID, pid, &info, WEXITED | WNOWAIT), 0);
    run.process.reset();
    QVERIFY(QTest::qWaitFor([pid] { return isReaped(pid); }, 10000));
    QCoreApplication::processEvents();
    // Even a child that had already exited gives no finished() once its process is gone.
    QCOMPARE(run.finishCount, 0);
}

void PtyProcessTest::quittingEndsEveryStubbornChild() {
    std::vector<pid_t> pids;
    for (int i = 0; i < 3; ++i) {
        // Each Run is destroyed at the end of its pass, leaving a stubborn child behind.
        Run run;
        QVERIFY(run.startScript(StubbornScript));
        QVERIFY(run.waitForOutput("ready"));
        pids.push_back(run.process->pid());
    }
    // All three must be reaped by the time this returns.
    ChildReaper::waitForAll();
    for (const pid_t pid : pids)
        QVERIFY(isReaped(pid));
}

void PtyProcessTest::workingDirectory_data() {
    QTest::addColumn<QString>("directory");
    QTest::addColumn<QString>("expected");
    // Canonical path, because pwd -P prints the path with symlinks resolved.
    const QString home = QDir(kelvo::test::homePath()).canonicalPath();
    QTest::newRow("given") << home << home;
    // A directory that does not exist is ignored, so the child runs in this process's current
    // directory.
    QTest::newRow("missing is ignored")
        << QStringLiteral("/nonexistent/kelvo-dir") << QDir::currentPath();
}

void PtyProcessTest::workingDirectory() {
    QFETCH(QString, directory);
    QFETCH(QString, expected);
    Run run;
    ProcessStart request;
    request.executable = QStringLiteral("/bin/pwd");
    request.arguments = {QStringLiteral("-P")};
    request.workingDirectory = directory;
    QVERIFY(run.start(request));
    QVERIFY(run.waitForFinish());
    QCOMPARE(run.exitStatus, std::optional<int>(0));
    // trimmed drops the \r\n the terminal adds after pwd's output.
    QCOMPARE(QString::fromLocal8Bit(run.output).trimmed(), QDir(expected).canonicalPath());
}

KELVO_TEST_MAIN(PtyProcessTest)
#include "tst_ptyprocess.moc"
