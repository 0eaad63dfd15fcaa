#include "updates/linux/worker_thread_scheduler.h"

#include <dlfcn.h>
#include <link.h>
#include <signal.h>

#include <cerrno>
#include <ctime>
#include <new>
#include <utility>

namespace orvex::updates {

namespace {

// A reference that keeps this module loaded; null when it cannot be taken.
void* holdThisModule() {
    Dl_info info{};
    link_map* map = nullptr;
    // Any address inside this module names it; opening it again adds a reference.
    void* const inside = reinterpret_cast<void*>(&holdThisModule);
    if (dladdr1(inside, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0 || map == nullptr) return nullptr;
    // Code linked into the program itself has no file name of its own and is never unloaded.
    const char* file = map->l_name[0] != '\0' ? map->l_name : nullptr;
    return dlopen(file, RTLD_NOW | RTLD_NOLOAD);
}

// On the clock that host sleeps and wall-clock changes do not move.
timespec monotonicDeadline(int64_t afterNs) {
    constexpr int64_t kNsPerSecond = 1'000'000'000;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const int64_t ns = now.tv_nsec + afterNs;
    return {now.tv_sec + static_cast<time_t>(ns / kNsPerSecond), static_cast<long>(ns % kNsPerSecond)};
}

}  // namespace

struct WorkerThreadScheduler::Launch {
    WorkerThreadScheduler* scheduler;
    Work* work;
};

void* WorkerThreadScheduler::threadMain(void* context) {
    const Launch launch = *static_cast<Launch*>(context);
    delete static_cast<Launch*>(context);
    launch.work->run(*launch.work);
    sem_post(&launch.scheduler->returned_);
    return nullptr;
}

bool WorkerThreadScheduler::submit(Work& work) {
    void* module = holdThisModule();
    if (module == nullptr) return false;
    auto* launch = new (std::nothrow) Launch{this, &work};
    if (launch == nullptr) {
        dlclose(module);
        return false;
    }
    joinWorker();
    // The worker inherits the host's mask, so what the host keeps off its threads stays off it, and a
    // fault still reaches the host's crash handler; SIGPIPE is blocked besides, lest a closed
    // connection kill the host.
    sigset_t pipe{};
    sigset_t previous{};
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, &previous);
    const int created = pthread_create(&worker_, nullptr, &threadMain, launch);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (created != 0) {
        delete launch;
        dlclose(module);
        return false;
    }
    hasWorker_ = true;
    workerModule_ = module;
    return true;
}

bool WorkerThreadScheduler::awaitWorkers(int64_t limitNs) {
    if (!hasWorker_) return true;
    const timespec deadline = monotonicDeadline(limitNs);
    int waited = 0;
    while ((waited = sem_clockwait(&returned_, CLOCK_MONOTONIC, &deadline)) != 0 && errno == EINTR) {}
    if (waited != 0) return false;
    joinWorker();
    return true;
}

void WorkerThreadScheduler::joinWorker() {
    if (!hasWorker_) return;
    pthread_join(worker_, nullptr);
    sem_trywait(&returned_);  // consumed here unless awaitWorkers already did
    hasWorker_ = false;
    dlclose(std::exchange(workerModule_, nullptr));
}

}  // namespace orvex::updates
