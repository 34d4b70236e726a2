/*
 * Joins a terminal emulator to a child on a pseudo-terminal. The child's output is fed to the
 * emulator, and the emulator's typed bytes and query answers go back as the child's input. Screen
 * changes are announced through bufferChanged(), which holds them back while the emulator is in
 * synchronized output, until that ends or frameTimeout_ runs out. Launch and exec failures are
 * written into the emulator as text, so they show where the program's output would.
 */
#include "Terminal/Terminal.h"

#include <QStringList>

namespace {

// Control characters in a path (SHELL may hold anything) would act on the screen; they show
// as replacement characters, so the line stays one line.
QString printable(QString text) {
    for (QChar& c : text) {
        if (c.category() == QChar::Other_Control)
            c = QChar::ReplacementCharacter;
    }
    return text;
}

} // namespace

Terminal::Terminal(QObject* parent)
    : QObject(parent)
    , process_(new PtyProcess) {
    // The size starts from the emulator's own dimensions, so a start before any resize still tells
    // the child the real size.
    size_.rows = emulator_.rows();
    size_.columns = emulator_.columns();
    // Slices go straight into the emulator without an announcement; outputHandedOn announces the
    // screen once per turn instead.
    connect(process_, &PtyProcess::outputReceived, this,
            [this](QByteArrayView data) { emulator_.feed(data); });
    connect(process_, &PtyProcess::outputHandedOn, this, &Terminal::bufferChanged);
    connect(process_, &PtyProcess::outputAfterInput, this, &Terminal::outputAfterInput);
    // Said the way a shell says it, on a line of its own where the program's output would be.
    connect(process_, &PtyProcess::execFailed, this,
            [this](const QString& executable, const QString& reason) {
                feed(printable(executable) + QStringLiteral(": ") + printable(reason) +
                     QStringLiteral("\r\n"));
            });
    connect(process_, &PtyProcess::finished, this, [this](std::optional<int> exitStatus) {
        // The emulator ends the program and the last screen is announced before finished is
        // emitted.
        emulator_.programEnded();
        bufferChanged();
        Q_EMIT finished(exitStatus);
    });
    connect(&emulator_, &TerminalEmulator::output, process_,
            [this](const QByteArray& bytes) { process_->write(bytes); });
    connect(&emulator_, &TerminalEmulator::answer, process_,
            [this](const QByteArray& bytes) { process_->writeAnswer(bytes); });
    connect(&emulator_, &TerminalEmulator::bell, this, &Terminal::bell);
    connect(&emulator_, &TerminalEmulator::titleChanged, this, &Terminal::titleChanged);
    frameTimeout_.setSingleShot(true);
    // Synchronized output left on longer than this is ended here, and the held screen is shown.
    frameTimeout_.setInterval(synchronizedOutputTimeout);
    connect(&frameTimeout_, &QTimer::timeout, this, [this] {
        emulator_.endSynchronizedOutput();
        bufferChanged();
    });
}

Terminal::~Terminal() {
    // The runner ends its child on its own; nothing of that may reach this half-gone terminal.
    disconnect(process_, nullptr, this, nullptr);
    delete process_;
}

TerminalEmulator& Terminal::emulator() {
    return emulator_;
}

const TerminalEmulator& Terminal::emulator() const {
    return emulator_;
}

void Terminal::resize(const WindowSize& size) {
    emulator_.resize(size.rows, size.columns);
    // The size is read back from the emulator rather than taken as asked, so the child gets the
    // size the emulator actually uses.
    size_.rows = emulator_.rows();
    size_.columns = emulator_.columns();
    size_.pixelWidth = qMax(0, size.pixelWidth);
    size_.pixelHeight = qMax(0, size.pixelHeight);
    if (process_->isRunning())
        process_->resize(size_);
}

WindowSize Terminal::windowSize() const {
    return size_;
}

void Terminal::start(ProcessStart request) {
    if (process_->isRunning())
        return;
    request.size = size_;
    QString error;
    // A false result with an empty error is only a refusal while a child runs, which is not
    // reported.
    if (process_->start(request, &error) || error.isEmpty())
        return;
    feed(QString(QStringLiteral("\r\nProcess launch failed: ") + error + QStringLiteral("\r\n")));
    Q_EMIT startFailed(error);
}

bool Terminal::running() const {
    return process_->isRunning();
}

void Terminal::terminate() {
    process_->terminate();
}

void Terminal::feed(const QString& text) {
    feed(QByteArrayView(text.toUtf8()));
}

void Terminal::feed(QByteArrayView bytes) {
    emulator_.feed(bytes);
    bufferChanged();
}

void Terminal::bufferChanged() {
    if (emulator_.synchronizedOutput()) {
        // The timer is not restarted by later changes, so the timeout counts from the first held
        // change.
        if (!frameTimeout_.isActive())
            frameTimeout_.start();
        return;
    }
    frameTimeout_.stop();
    Q_EMIT screenChanged();
}

void Terminal::send(const QString& text) {
    if (!process_->isRunning())
        return;
    process_->write(text.toUtf8());
    Q_EMIT textSent();
}

QString Terminal::bufferText() const {
    QStringList lines;
    lines.reserve(emulator_.lineCount());
    for (int i = 0; i < emulator_.lineCount(); ++i)
        lines.append(emulator_.lineText(i));
    return lines.join(QLatin1Char('\n'));
}
