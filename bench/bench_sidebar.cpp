// Figures for a large host list: 10,000 saved hosts in 200 groups and 10,000 ssh
// configuration aliases. Prints the time to build and show the SidebarView, the time from a
// typed character to the updated list, and the time to redraw after a change of the store.
#include "BenchCatalogue.h"
#include "KelvoTest.h"

#include "Models/HostStore.h"
#include "Sidebar/HostListModel.h"
#include "Sidebar/SidebarActions.h"
#include "Sidebar/SidebarView.h"

#include <QAbstractItemView>
#include <QElapsedTimer>
#include <QLineEdit>
#include <algorithm>
#include <cstdio>

namespace {

constexpr int hostCount = 10000;
constexpr int groupCount = 200;
constexpr int aliasCount = 10000;

QList<ConfigHost> sampleAliases() {
    QList<ConfigHost> aliases;
    aliases.reserve(aliasCount);
    for (int i = 0; i < aliasCount; ++i)
        aliases.append({QStringLiteral("alias-%1").arg(i),
                        QStringLiteral("host%1.example.com").arg(i),
                        i % 2 ? QStringLiteral("ops") : QString(),
                        i % 4 ? QString() : QStringLiteral("2222")});
    return aliases;
}

double ms(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e6;
}

struct Figures {
    QList<double> samples;
    void add(double value) { samples.append(value); }
    void print(const char* what) {
        std::sort(samples.begin(), samples.end());
        std::printf("%-44s median %7.2f ms   max %7.2f ms   (%lld samples)\n", what,
                    samples[samples.size() / 2], samples.last(), qlonglong(samples.size()));
    }
};

} // namespace

int main(int argc, char** argv) {
    kelvo::test::isolateEnvironment();
    QApplication app(argc, argv);

    HostStore store;
    store.setReadOnly(true);
    store.setHosts(bench::sampleHosts(hostCount, groupCount));
    store.setConfigHosts(sampleAliases());
    SidebarActions actions;

    QElapsedTimer timer;
    timer.start();
    SidebarView view(store, actions);
    view.resize(280, 800);
    view.show();
    QCoreApplication::processEvents();
    std::printf("%d hosts in %d groups, %d aliases\n", hostCount, groupCount, aliasCount);
    std::printf("%-44s %7.2f ms\n", "build and show the SidebarView", ms(timer));

    auto* field = view.findChild<QLineEdit*>(QStringLiteral("searchField"));
    auto* list = view.findChild<QAbstractItemView*>(QStringLiteral("hostList"));
    field->setFocus();

    // Narrowing, then widening again, one keystroke at a time.
    Figures typing;
    for (int round = 0; round < 5; ++round) {
        for (const char key : QByteArray("web-12")) {
            timer.start();
            QTest::keyClick(field, key);
            QCoreApplication::processEvents();
            typing.add(ms(timer));
        }
        for (int i = 0; i < 6; ++i) {
            timer.start();
            QTest::keyClick(field, Qt::Key_Backspace);
            QCoreApplication::processEvents();
            typing.add(ms(timer));
        }
    }
    typing.print("keystroke to updated list");

    // The model alone: filtering and regrouping, without the view's layout and painting.
    HostListModel model(store);
    Figures rebuild;
    for (int round = 0; round < 5; ++round) {
        const QString query = QStringLiteral("web-12");
        for (qsizetype length = 1; length <= query.size(); ++length) {
            timer.start();
            model.setQuery(query.left(length));
            rebuild.add(ms(timer));
        }
    }
    rebuild.print("model rebuild for one keystroke");

    Figures noMatch;
    for (int round = 0; round < 10; ++round) {
        field->setText(QStringLiteral("zz"));
        QCoreApplication::processEvents();
        timer.start();
        QTest::keyClick(field, 'q');
        QCoreApplication::processEvents();
        noMatch.add(ms(timer));
    }
    noMatch.print("keystroke to an empty list (no match)");
    field->clear();
    QCoreApplication::processEvents();

    Figures change;
    list->selectAll();
    for (int round = 0; round < 10; ++round) {
        timer.start();
        store.setConfigHosts(store.configHosts());
        QCoreApplication::processEvents();
        change.add(ms(timer));
    }
    change.print("store change, everything selected");
    std::printf("rows in the list: %d\n", list->model()->rowCount());
    return 0;
}
