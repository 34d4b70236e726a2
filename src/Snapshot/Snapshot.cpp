/*
 * Runs the unattended mode end to end. `prepare` makes the store read-only, fills it with the demo
 * data and keeps the demo hosts in a static list so that later steps see the same ids. `run` shows
 * the window, opens two demo tabs and feeds the transcript to the first. It then either hands over
 * to the live mode or starts a chain of timed steps on the window. The steps screenshot the main
 * window, then the editor for the third sample, then empty the store for a last screenshot and
 * quit.
 */
#include "Snapshot.h"

#include "DemoData.h"
#include "LiveMode.h"

#include "SnapshotApp.h"

#include "Models/HostStore.h"
#include "Sessions/Session.h"
#include "SessionsPane/SessionsController.h"

#include <QApplication>
#include <QTimer>

namespace Snapshot {

namespace {

QList<HostEntry>& sampleList() {
    // Created on first use and kept for the rest of the process; `prepare` overwrites it.
    static QList<HostEntry> list;
    return list;
}

// Output paths are the folder text and the name joined as they stand, never normalised.
QString outputPath(const QString& dir, const char* name) {
    return dir + QLatin1Char('/') + QLatin1String(name);
}

void thirdStep(SnapshotApp* app, const QString& dir) {
    save(app->window(), outputPath(dir, "empty.png"));
    app->quit();
}

void secondStep(SnapshotApp* app, const QString& dir) {
    if (QWidget* editor = app->editorWindow()) {
        save(editor, outputPath(dir, "editor.png"));
        app->dismissEditor();
    }
    SessionsController* sessions = app->sessions();
    // Closes at most the two demo tabs that `run` opened, and stops early once no tab is current.
    for (int closed = 0; closed < 2 && sessions->current(); ++closed)
        sessions->close(sessions->current());
    // With both lists empty, the sidebar shows its empty state for the last screenshot, 800 ms
    // later.
    app->store().setHosts({});
    app->store().setConfigHosts({});
    QTimer::singleShot(800, app->window(), [app, dir] { thirdStep(app, dir); });
}

void firstStep(SnapshotApp* app, const QString& dir) {
    save(app->window(), outputPath(dir, "main.png"));
    // With fewer than three samples, no editor opens, and `secondStep` then skips the editor
    // picture.
    if (samples().size() >= 3)
        app->showEditor(samples().at(2));
    QTimer::singleShot(1000, app->window(), [app, dir] { secondStep(app, dir); });
}

} // namespace

bool requested() {
    return qEnvironmentVariableIsSet("KELVO_SNAPSHOT");
}

const QList<HostEntry>& samples() {
    return sampleList();
}

void prepare(HostStore& store) {
    store.setReadOnly(true);
    sampleList() = DemoData::hosts();
    store.setHosts(sampleList());
    store.setConfigHosts(DemoData::aliases());
}

void run(SnapshotApp& app, const QString& dir) {
    prepare(app.store());
    app.launchUnattended();
    QWidget* window = app.window();
    Q_ASSERT(window);
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    window->setGeometry(100, 100, 1100, 680);
    window->show();

    // `value` returns a default `HostEntry` for a missing index, so short sample lists do not
    // crash here.
    const HostEntry first = samples().value(0);
    const HostEntry third = samples().value(2);
    auto demo1 = Session::create(first.name, Session::Kind::ssh({first.user + '@' + first.host}));
    // The second tab gets ssh with no arguments; only its title comes from the third host.
    auto demo2 = Session::create(third.name, Session::Kind::ssh({}));
    app.sessions()->open(demo1, false);
    app.sessions()->open(demo2, false);
    app.sessions()->select(demo1);
    for (const QString& piece : DemoData::transcript(first))
        demo1->terminal()->feed(piece);

    if (qEnvironmentVariableIsSet("KELVO_LIVE")) {
        LiveMode::start(app, dir);
        return;
    }
    // The main window lives as long as the application: the steps are tied to it.
    QTimer::singleShot(1200, window, [&app, dir] { firstStep(&app, dir); });
}

void save(QWidget* view, const QString& path) {
    // A null view, such as no open editor, writes nothing.
    if (!view)
        return;
    const QPixmap picture = view->grab();
    // A widget that grabs as an empty pixmap writes no file, and a failed `save` is ignored.
    if (!picture.isNull())
        picture.save(path, "PNG");
}

} // namespace Snapshot
