// The update worker's thread: it takes the signal mask of the thread that starts it and blocks
// SIGPIPE besides, so a fault in it still reaches the host's crash handler.
#include <signal.h>

#include <gtest/gtest.h>

#include <cstring>
#include <semaphore>

#include "updates/linux/worker_thread_scheduler.h"

namespace orvex::updates {
namespace {

struct MaskProbe {
    Work work{&MaskProbe::run};
    sigset_t mask{};
    std::binary_semaphore done{0};

    static void run(Work& work) {
        auto& probe = reinterpret_cast<MaskProbe&>(work);
        pthread_sigmask(SIG_SETMASK, nullptr, &probe.mask);
        probe.done.release();
    }
};

TEST(WorkerThread, BlocksSigpipeBesidesWhatItsStarterBlocks) {
    sigset_t starterBlocks{};
    sigset_t previous{};
    sigemptyset(&starterBlocks);
    sigaddset(&starterBlocks, SIGUSR1);
    pthread_sigmask(SIG_SETMASK, &starterBlocks, &previous);
    WorkerThreadScheduler scheduler;
    MaskProbe probe;
    const bool submitted = scheduler.submit(probe.work);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    ASSERT_TRUE(submitted);
    probe.done.acquire();
    ASSERT_TRUE(scheduler.awaitWorkers(1'000'000'000));

    struct SignalCase {
        int signal;
        bool blocked;
    };
    const SignalCase cases[] = {{SIGPIPE, true}, {SIGUSR1, true},  {SIGSEGV, false}, {SIGBUS, false},  {SIGFPE, false},
                                {SIGILL, false}, {SIGABRT, false}, {SIGUSR2, false}, {SIGTERM, false}, {SIGINT, false}};
    for (const SignalCase& c : cases) {
        EXPECT_EQ(sigismember(&probe.mask, c.signal) == 1, c.blocked) << strsignal(c.signal);
    }
}

}  // namespace
}  // namespace orvex::updates
