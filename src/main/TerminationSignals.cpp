/*
 * Carries SIGTERM, SIGINT and SIGHUP from an asynchronous handler to the event loop. The handler
 * writes the signal's number as one byte into one end of a socket pair. A socket notifier on the
 * other end wakes on the main thread, reads the byte and emits received(). Construction installs
 * the handlers, and destruction puts back the default actions before it closes the pair.
 */
#include "TerminationSignals.h"

#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Written by the handler, read by the event loop: the only async-signal-safe way across.
int signalPipe[2] = {-1, -1};

void forwardSignal(int signal) {
    const unsigned char number = static_cast<unsigned char>(signal);
    // write() is the only call made in the handler. Its result is ignored, so a failed write loses
    // that signal.
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[0], &number, 1);
}

} // namespace

TerminationSignals::TerminationSignals(QObject* parent)
    : QObject(parent) {
    // If the pair cannot be made, no handler is installed and notifier_ stays null, which the
    // destructor checks.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0)
        return;
    notifier_ = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        unsigned char number = 0;
        if (::read(signalPipe[1], &number, 1) == 1)
            Q_EMIT received(number);
    });
    struct sigaction action {};
    action.sa_handler = forwardSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets system calls interrupted by these signals carry on elsewhere in the program.
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signal, &action, nullptr);
}

TerminationSignals::~TerminationSignals() {
    if (!notifier_)
        return;
    // The default actions come back before the pair is closed, so no handler is left to write to a
    // closed descriptor.
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        std::signal(signal, SIG_DFL);
    delete notifier_;
    ::close(signalPipe[0]);
    ::close(signalPipe[1]);
    signalPipe[0] = signalPipe[1] = -1;
}
