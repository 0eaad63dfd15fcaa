// Runs each update worker on a thread of its own, holding this module until the thread has ended.
//
// A thread cannot drop the last reference to the code it is running, and nothing on Linux drops
// it for the thread once it has ended. So a worker's module reference is dropped by whoever joins
// its thread: the next submission, or the module's exit, which waits for the thread within a
// check's budget so that the host's unload really unloads. A worker that outlives even that keeps
// its reference and with it the module.
#pragma once

#include <pthread.h>
#include <semaphore.h>

#include <cstdint>

#include "updates/platform.h"

namespace orvex::updates {

class WorkerThreadScheduler final : public Scheduler {
public:
    WorkerThreadScheduler() { sem_init(&returned_, 0, 0); }
    ~WorkerThreadScheduler() override { sem_destroy(&returned_); }
    WorkerThreadScheduler(const WorkerThreadScheduler&) = delete;
    WorkerThreadScheduler& operator=(const WorkerThreadScheduler&) = delete;

    // Joins the previous worker first; the session submits only once that worker has cleared its
    // flag, so only the last instructions of its thread are left to wait for.
    bool submit(Work& work) override;

    // Joins the running worker's thread if it ends within `limitNs`; true when no worker is left.
    bool awaitWorkers(int64_t limitNs);

private:
    struct Launch;
    static void* threadMain(void* launch);
    void joinWorker();

    bool hasWorker_ = false;
    pthread_t worker_{};
    void* workerModule_ = nullptr;  // the running worker's reference, dropped once it is joined
    // Posted by each worker as its last act, so that waiting for it can have a limit. glibc's own:
    // the C++ library of the oldest systems the module is built for has no semaphore yet.
    sem_t returned_{};
};

}  // namespace orvex::updates
