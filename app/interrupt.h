// Stopping a run when asked (Ctrl+C, SIGTERM): the first SIGINT or SIGTERM asks the
// frame loop to stop at the end of the frame under way, so that the run closes its
// video and sound, writes its summary and ends as it would at its length; a second one
// ends the process at once (the log is already on disk up to its last line).
#pragma once

namespace ardeno::app {

// Catches the two signals while it lives and puts the earlier handlers back after.
// One at a time (the handler reaches it through a process-wide flag).
class InterruptGuard {
public:
    InterruptGuard();
    ~InterruptGuard();
    InterruptGuard(const InterruptGuard&) = delete;
    InterruptGuard& operator=(const InterruptGuard&) = delete;

    // The signal that asked for the stop, or 0.
    int Signal() const;
};

// "SIGINT", "SIGTERM", or the number as text.
const char* SignalName(int signal);

}  // namespace ardeno::app
