// One terminal without any window: the emulator, at most one child on a pseudo-terminal at a
// time, and the bytes between them (the child's output into the emulator; the user's input and
// the emulator's answers back to the child).
//
// Everything is called on the main thread. A view paints the emulator's cells and turns the
// user's actions into calls here; the terminal runs, and is read, just the same without one.
#pragma once

#include "Terminal/PtyProcess.h"
#include "Terminal/TerminalEmulator.h"

#include <QByteArrayView>
#include <QObject>
#include <QString>
#include <QTimer>
#include <optional>

class Terminal : public QObject {
    Q_OBJECT
public:
    // How long a frame a program began and never ended holds the screen back.
    static constexpr int synchronizedOutputTimeout = 1000; // milliseconds

    explicit Terminal(QObject* parent = nullptr);
    // A running child is ended (SIGTERM, SIGKILL after 0.5 s) and reaped without waiting
    // for it (see PtyProcess); nothing is reported.
    ~Terminal() override;

    // The screen, the scrollback and the encoders of keys, mouse and paste. Typed input
    // encoded by it goes to a running child; it is dropped while none runs.
    TerminalEmulator& emulator();
    const TerminalEmulator& emulator() const;

    // The window in cells and pixels: the screen takes the new rows and columns (at least
    // one of each; pixels at least 0), and a running child is told the whole size. The
    // damage waits in emulator().takeDamage().
    void resize(const WindowSize& size);
    WindowSize windowSize() const;

    // Starts a child at the terminal's window size (request.size is not used). Refused
    // silently while one runs. On failure writes "\r\nProcess launch failed: <error>\r\n"
    // and emits startFailed(). A child that cannot run the executable ends with status 127,
    // after "<executable>: <the system's reason>\r\n" is written.
    void start(ProcessStart request);
    bool running() const;
    // SIGTERM once per call while a child runs; SIGHUP when it still runs 0.5 s later.
    void terminate();

    // Interprets text at once as if the child had written it; nothing reaches the child.
    void feed(const QString& text);
    void feed(QByteArrayView bytes);
    // Sends text to the child as if typed; dropped when no child runs.
    void send(const QString& text);

    // The text of the scrollback and the screen, one line per row, trailing blanks cut.
    QString bufferText() const;

Q_SIGNALS:
    // Output or feed() changed the buffer; what changed waits in emulator().takeDamage().
    // Held while a program draws a frame (TerminalEmulator::synchronizedOutput), until it
    // ends it or for at most synchronizedOutputTimeout.
    void screenChanged();
    // Output that may hold the echo of the latest typed input was just interpreted: worth
    // drawing at once (see PtyProcess::outputAfterInput).
    void outputAfterInput();
    // send() delivered text to the child.
    void textSent();
    void titleChanged(const QString& title);
    void bell();
    // The child has ended and is reaped: its exit status (0 to 255), or none when a signal
    // ended it. What it left switched on in the emulator is already dropped
    // (TerminalEmulator::programEnded).
    void finished(std::optional<int> exitStatus);
    void startFailed(const QString& error);

private:
    void bufferChanged();

    TerminalEmulator emulator_;
    QTimer frameTimeout_;
    PtyProcess* process_;
    WindowSize size_;
};
