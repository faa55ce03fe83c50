// The helper thread behind JobThread.
#include "codec/format/job_thread.h"

#include <pthread.h>

namespace zyd {

// One mutex-guarded slot passes each job to a looping thread; busy stays true from Start until the
// job returns, and Wait sleeps on that.
JobThread::JobThread() : thread([this] { Loop(); }) {}

JobThread::~JobThread() {
    {
        std::lock_guard lock(mutex);
        quit = true;
    }
    cv.notify_all();
    thread.join();
}

void JobThread::Start(Job newJob, void* newContext) {
    {
        std::lock_guard lock(mutex);
        job = newJob;
        context = newContext;
        busy = true;
    }
    cv.notify_all();
}

void JobThread::Wait() {
    std::unique_lock lock(mutex);
    cv.wait(lock, [this] { return !busy; });
}

void JobThread::Loop() {
    pthread_setname_np(pthread_self(), "zyd-helper");
    std::unique_lock lock(mutex);
    for (;;) {
        cv.wait(lock, [this] { return quit || (busy && job != nullptr); });
        // Tested before the job, so one handed over but not yet picked up is dropped at
        // destruction.
        if (quit) return;
        Job current = job;
        void* arg = context;
        job = nullptr;
        // The job runs unlocked, so the owner can enter Wait or the destructor meanwhile.
        lock.unlock();
        current(arg);
        lock.lock();
        busy = false;
        cv.notify_all();
    }
}

}  // namespace zyd
