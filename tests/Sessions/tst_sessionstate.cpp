// A session's lifecycle rules, without any window system or child process.
#include "KelvoTest.h"

#include "Sessions/SessionState.h"

#include <QList>
#include <QStringList>

using Phase = SessionState::Phase;

class SessionStateTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void runsWithoutWidgets() {
        QVERIFY(!QCoreApplication::instance()->inherits("QGuiApplication"));
    }

    void steps_data() {
        // Steps: "start", "end" (close, disconnect or quit), "exit N" (the end handling of a
        // child with status N), "killed" (the end handling without a status).
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QList<bool>>("answers"); // of each start and end, in order
        QTest::addColumn<Phase>("phase");
        QTest::addColumn<bool>("running");
        QTest::addColumn<bool>("ended");
        QTest::addColumn<std::optional<int>>("exitCode");
        const std::optional<int> none;

        QTest::newRow("made") << QStringList() << QList<bool>() << Phase::Made << false << false
                              << none;
        QTest::newRow("started") << QStringList{"start"} << QList<bool>{true} << Phase::Running
                                 << true << false << none;
        QTest::newRow("start while running does nothing")
            << QStringList{"start", "start"} << QList<bool>{true, false} << Phase::Running << true
            << false << none;
        QTest::newRow("child exited") << QStringList{"start", "exit 255"} << QList<bool>{true}
                                      << Phase::Ended << false << true << std::optional<int>(255);
        QTest::newRow("child exited with 0")
            << QStringList{"start", "exit 0"} << QList<bool>{true} << Phase::Ended << false << true
            << std::optional<int>(0);
        QTest::newRow("child killed") << QStringList{"start", "killed"} << QList<bool>{true}
                                      << Phase::Ended << false << true << none;
        QTest::newRow("restart after the end")
            << QStringList{"start", "exit 3", "start"} << QList<bool>{true, true} << Phase::Running
            << true << false << none;
        QTest::newRow("closed while running")
            << QStringList{"start", "end"} << QList<bool>{true, true} << Phase::Ending << true
            << true << none;
        QTest::newRow("each close asks the child again")
            << QStringList{"start", "end", "end"} << QList<bool>{true, true, true} << Phase::Ending
            << true << true << none;
        QTest::newRow("start while ending does nothing")
            << QStringList{"start", "end", "start"} << QList<bool>{true, true, false}
            << Phase::Ending << true << true << none;
        QTest::newRow("closed child's end")
            << QStringList{"start", "end", "killed"} << QList<bool>{true, true} << Phase::Ended
            << false << true << none;
        QTest::newRow("closed before it ran")
            << QStringList{"end"} << QList<bool>{false} << Phase::Ended << false << true << none;
        QTest::newRow("closed after its end keeps the status")
            << QStringList{"start", "exit 7", "end"} << QList<bool>{true, false} << Phase::Ended
            << false << true << std::optional<int>(7);
        QTest::newRow("reconnect after a disconnect")
            << QStringList{"start", "end", "killed", "start"} << QList<bool>{true, true, true}
            << Phase::Running << true << false << none;
    }

    void steps() {
        QFETCH(QStringList, steps);
        QFETCH(QList<bool>, answers);
        QFETCH(Phase, phase);
        QFETCH(bool, running);
        QFETCH(bool, ended);
        QFETCH(std::optional<int>, exitCode);

        SessionState state;
        QList<bool> given;
        for (const QString& step : steps) {
            if (step == QLatin1String("start"))
                given.append(state.start());
            else if (step == QLatin1String("end"))
                given.append(state.end());
            else if (step == QLatin1String("killed"))
                state.childEnded(std::nullopt);
            else
                state.childEnded(step.section(QLatin1Char(' '), 1).toInt());
        }
        QCOMPARE(given, answers);
        QCOMPARE(state.phase(), phase);
        QCOMPARE(state.running(), running);
        QCOMPARE(state.ended(), ended);
        QCOMPARE(state.exitCode(), exitCode);
    }
};

KELVO_TEST_MAIN(SessionStateTest)
#include "tst_sessionstate.moc"
