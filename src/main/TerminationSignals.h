// Turns SIGTERM, SIGINT and SIGHUP into an orderly quit on the main thread, so a logout or
// `kill` ends Kelvo's children the same way the quit command does.
#pragma once

#include <QObject>

class QSocketNotifier;

class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

Q_SIGNALS:
    void received(int signal);

private:
    QSocketNotifier* notifier_ = nullptr;
};
