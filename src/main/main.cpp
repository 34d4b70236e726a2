#include "AppDelegate.h"
#include "ChineseInterface.h"
#include "SingleInstance.h"
#include "TerminationSignals.h"

#include "Models/HostsFile.h"
#include "Snapshot/Snapshot.h"

#include <QApplication>
#include <QMessageBox>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Kelvo"));
    QApplication::setApplicationName(QStringLiteral("Kelvo"));
    QApplication::setApplicationVersion(QStringLiteral(KELVO_VERSION));
    ChineseInterface::install(app);

    // Before the hosts file is read: a second Kelvo of the same hosts file hands over to the
    // first and ends. The unattended mode never touches the hosts file, so it neither claims
    // nor yields.
    const bool unattended = Snapshot::requested();
    SingleInstance instance;
    if (!unattended) {
        switch (instance.claimOrHandOver(HostsFile::location())) {
        case SingleInstance::Outcome::HandedOver:
            return 0;
        case SingleInstance::Outcome::NoAnswer:
            QMessageBox::critical(nullptr, QStringLiteral("澜栖"),
                                  QStringLiteral("澜栖已经在运行，但没有应答。"));
            return 1;
        case SingleInstance::Outcome::Claimed:
        case SingleInstance::Outcome::Unavailable:
            break;
        }
    }

    AppDelegate delegate;
    QObject::connect(&instance, &SingleInstance::raiseRequested, &delegate,
                     &AppDelegate::raiseWindow);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate,
                     &AppDelegate::applicationWillTerminate);
    // A signal cannot be asked a question: quit without the confirmation.
    TerminationSignals terminationSignals;
    QObject::connect(&terminationSignals, &TerminationSignals::received, &app,
                     [] { QCoreApplication::exit(0); });

    if (unattended)
        Snapshot::run(delegate, qEnvironmentVariable("KELVO_SNAPSHOT"));
    else
        delegate.applicationDidFinishLaunching();
    return QApplication::exec();
}
