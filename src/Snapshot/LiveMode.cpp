#include "LiveMode.h"

#include "SnapshotApp.h"

#include "Sessions/Session.h"
#include "SessionsPane/SessionsController.h"
#include "Terminal/TerminalSelection.h"
#include "TerminalView/TerminalView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QSaveFile>
#include <QTimer>
#include <memory>

namespace LiveMode {

namespace {

const QString probe = QStringLiteral("echo KELVO_OK $TERM $TERM_PROGRAM; tput cols\r");

// Read from the session's own terminal, which lives as long as the session: its tab and view
// may have been closed meanwhile.
QString block(const Session& session) {
    const TerminalEmulator& screen = session.terminal()->emulator();
    TerminalSelection all;
    all.selectAll(screen);
    const std::optional<QString> text =
        all.isEmpty() ? std::nullopt : std::optional<QString>(all.text(screen));
    return QStringLiteral("=== ") + session.title() + QStringLiteral(" running=") +
           (session.running() ? QStringLiteral("true") : QStringLiteral("false")) +
           QLatin1Char('\n') + text.value_or(QStringLiteral("<nil>")) + QLatin1Char('\n');
}

void pressReturnAndProbe(SnapshotApp* app, const std::shared_ptr<Session>& live,
                         const std::shared_ptr<Session>& local) {
    app->sessions()->select(live);
    QWidget* window = app->window();
    window->raise();
    window->activateWindow();
    // Posted, not sent: it is handled after this step, through the key monitor, as a Return
    // typed by the user would be.
    // With the live tab closed and nothing focused, no Return is pressed.
    QWidget* target = window->focusWidget() ? window->focusWidget() : app->sessions()->view(*live);
    if (target)
        QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return,
                                                          Qt::NoModifier, QStringLiteral("\r")));
    local->terminal()->send(probe);
}

void writeReport(SnapshotApp* app, const std::shared_ptr<Session>& live,
                 const std::shared_ptr<Session>& local, const QString& dir) {
    const QString report = block(*live) + block(*local);
    QSaveFile file(dir + QStringLiteral("/live.txt"));
    if (file.open(QIODevice::WriteOnly)) {
        file.write(report.toUtf8());
        file.commit();
    }
    app->quit();
}

} // namespace

void start(SnapshotApp& app, const QString& dir) {
    auto live = Session::create(
        QStringLiteral("live"),
        Session::Kind::ssh({QStringLiteral("-o"), QStringLiteral("BatchMode=yes"),
                            QStringLiteral("-o"), QStringLiteral("ConnectTimeout=3"),
                            QStringLiteral("nobody@127.0.0.1")}));
    auto local = Session::create(QStringLiteral("本地"), Session::Kind::local());
    app.sessions()->open(live, true);
    app.sessions()->open(local, true);

    // The main window lives as long as the application: the steps are tied to it.
    QTimer::singleShot(2000, app.window(),
                       [&app, live, local] { pressReturnAndProbe(&app, live, local); });
    QTimer::singleShot(5000, app.window(),
                       [&app, live, local, dir] { writeReport(&app, live, local, dir); });
}

} // namespace LiveMode
