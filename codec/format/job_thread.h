// A second thread that takes part of one frame's streams, so a frame decodes on
// two cores when the machine has them.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

namespace zyd {

// Runs one job at a time on its own thread. Start() hands a job over, Wait()
// blocks until it has finished. One owner thread calls Start/Wait; not reentrant.
class JobThread {
public:
    using Job = void (*)(void* context);
    JobThread();
    ~JobThread();
    JobThread(const JobThread&) = delete;
    JobThread& operator=(const JobThread&) = delete;

    void Start(Job job, void* context);
    void Wait();

private:
    void Loop();

    std::mutex mutex;
    std::condition_variable cv;
    Job job = nullptr;
    void* context = nullptr;
    bool busy = false;
    bool quit = false;
    std::thread thread;
};

}  // namespace zyd
