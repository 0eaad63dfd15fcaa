// The Linux side of the end-to-end update check: libcurl and a worker thread, trusting the run's
// test CA through the transport alone; the system's trust store is never touched.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "e2e/loopback_platform.h"
#include "updates/job.h"
#include "updates/linux/curl_transport.h"
#include "updates/linux/kernel_version.h"
#include "updates/linux/worker_thread_scheduler.h"
#include "updates/steady_clock.h"

namespace orvex::updates::e2e {

namespace {

WorkerThreadScheduler& workers() {
    static WorkerThreadScheduler scheduler;
    return scheduler;
}

// The last worker is joined before the program ends, as the module's exit does it.
class JoinedWorkers : public ::testing::Environment {
public:
    void TearDown() override { EXPECT_TRUE(workers().awaitWorkers(kCheckBudget + 1'000'000'000)); }
};

const auto* const kJoinedWorkers = ::testing::AddGlobalTestEnvironment(new JoinedWorkers);

}  // namespace

const Platform& loopbackPlatform(uint16_t port) { return loopbackPlatform("127.0.0.1", port); }

const Platform& loopbackPlatform(const std::string& hostName, uint16_t port) {
    static const SteadyClock clock;
    static const KernelVersion os;
    WorkerThreadScheduler& scheduler = workers();
    static std::map<std::pair<std::string, uint16_t>,
                    std::pair<std::unique_ptr<CurlTransport>, std::unique_ptr<Platform>>>
        platforms;
    auto& entry = platforms[{hostName, port}];
    if (!entry.first) {
        entry.first = std::make_unique<CurlTransport>(hostName, port, e2eDir() + "/test-ca.pem");
        entry.second = std::make_unique<Platform>(clock, os, *entry.first, scheduler);
    }
    return *entry.second;
}

}  // namespace orvex::updates::e2e
