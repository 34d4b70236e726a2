// One child process on a pseudo-terminal: start, input, output, resize, terminate, end report.
//
// Lives on the main thread and reports there. A reader thread reads the output beside the
// event loop (PtyReader); a watcher thread only waits for the child's exit (ChildWatch).
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>
#include <sys/types.h>

struct WindowSize {
    int rows = 24;
    int columns = 80;
    int pixelWidth = 0;
    int pixelHeight = 0;
};

struct ProcessStart {
    QString executable;                  // run at exactly this path, no PATH search
    QStringList arguments;               // without argument zero
    QStringList environment;             // NAME=value texts, passed exactly as given
    std::optional<QString> argumentZero; // the executable path when not given
    QString workingDirectory;            // a failure to enter it is ignored
    WindowSize size;
};

class PtyProcess : public QObject {
    Q_OBJECT
public:
    explicit PtyProcess(QObject* parent = nullptr);
    // A child still running is sent SIGTERM and hung up, then left to ChildReaper, which
    // sends SIGKILL after 0.5 s and reaps it; the destructor does not wait. No report.
    ~PtyProcess() override;

    // Refused (false, empty error) while a child runs. On failure returns false with a
    // description of the error; nothing is reported through finished().
    bool start(const ProcessStart& request, QString* error);

    bool isRunning() const;
    pid_t pid() const;

    // SIGTERM to a running child, once per call, and SIGHUP when that child still runs 0.5 s
    // later; nothing without a child.
    void terminate();
    // Typed bytes for the child's input; dropped only when no child runs.
    void write(QByteArrayView bytes);
    // The terminal's answer to a query of the program: dropped whole while the input already
    // waiting and the answer would exceed 64 KiB, so a program that floods queries and never
    // reads cannot make Kelvo's memory grow.
    void writeAnswer(QByteArrayView bytes);
    // Input written that the child has not taken yet.
    qsizetype pendingInput() const;
    // Tells a running child its new window size.
    void resize(const WindowSize& size);

Q_SIGNALS:
    // Output read from the child; `data` is valid only during the call (connect directly).
    void outputReceived(QByteArrayView data);
    // A turn of the event loop has handed on some output (in one or more outputReceived()):
    // the moment to act on what it changed. Comes before outputAfterInput() and finished().
    void outputHandedOn();
    // Output read soon after the latest typed input was delivered (within 128 KiB, or within
    // 20 ms of the input): it may hold the input's echo, worth drawing at once. Follows the last
    // outputReceived() of each such read; the rest of the output waits for a later turn of the
    // event loop meanwhile.
    void outputAfterInput();
    // The child could not run the executable (it then exits with status 127): the path as
    // given and the system's reason. Comes right before that child's finished().
    void execFailed(const QString& executable, const QString& reason);
    // The child has ended and is reaped: its exit status (0 to 255), or none when a signal
    // ended it. Its output is delivered first, over as many turns of the event loop as that
    // takes; of a process left behind that keeps the terminal open, at most 1 MiB or 0.5 s
    // of waiting for more.
    void finished(std::optional<int> exitStatus);

private:
    struct Private;
    Private* d;
};
