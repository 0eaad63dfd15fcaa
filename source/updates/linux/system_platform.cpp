#include "updates/job.h"
#include "updates/linux/curl_transport.h"
#include "updates/linux/kernel_version.h"
#include "updates/linux/worker_thread_scheduler.h"
#include "updates/platform.h"
#include "updates/steady_clock.h"
#include "vst3/module_exit.h"

namespace orvex::updates {

namespace {

// The shipped module talks to the maker's update host over HTTPS only.
constexpr uint16_t kHttpsPort = 443;
// Covers libcurl noticing the deadline and tearing the connection down.
constexpr int64_t kUnloadMarginNs = 1'000'000'000;

WorkerThreadScheduler& systemScheduler() {
    static WorkerThreadScheduler scheduler;
    return scheduler;
}

// The host unloads the module right after its exit, and Linux cannot defer that for a running worker:
// so the exit waits for it, for at most a check's budget and a margin, and the unload really unloads.
// A worker that takes longer keeps the module loaded.
void awaitWorkers() { systemScheduler().awaitWorkers(kCheckBudget + kUnloadMarginNs); }

// Beside the scheduler it waits for: whatever links the system's services links the hook.
const lumeokit::vst3::ModuleExitHook awaitWorkersAtExit(&awaitWorkers);

}  // namespace

const Platform* systemPlatform() {
    static const SteadyClock clock;
    static const KernelVersion os;
    static CurlTransport transport(lumeokit::product::kWebHost, kHttpsPort);
    static const Platform platform(clock, os, transport, systemScheduler());
    return &platform;
}

}  // namespace orvex::updates
