// The signal handler of a run.
#include "app/interrupt.h"

#include <signal.h>
#include <unistd.h>

namespace ardeno::app {

namespace {

volatile sig_atomic_t g_signal = 0;
struct sigaction g_oldInt {};
struct sigaction g_oldTerm {};

void OnSignal(int signal) {
    if (g_signal != 0) {
        // The second request: no waiting for the frame. Only async-signal-safe calls here.
        static const char kMessage[] = "\nardeno: stopped at once\n";
        [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
        ::_exit(128 + signal);
    }
    g_signal = signal;
    static const char kMessage[] = "\nardeno: stopping at the end of this frame (again to stop at once)\n";
    [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
}

}  // namespace

InterruptGuard::InterruptGuard() {
    g_signal = 0;
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART: a frame's reads and writes go on; the loop looks at the flag between frames.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, &g_oldInt);
    ::sigaction(SIGTERM, &action, &g_oldTerm);
}

InterruptGuard::~InterruptGuard() {
    ::sigaction(SIGINT, &g_oldInt, nullptr);
    ::sigaction(SIGTERM, &g_oldTerm, nullptr);
}

int InterruptGuard::Signal() const { return g_signal; }

const char* SignalName(int signal) {
    switch (signal) {
        case SIGINT: return "SIGINT";
        case SIGTERM: return "SIGTERM";
        default: return "a signal";
    }
}

}  // namespace ardeno::app
