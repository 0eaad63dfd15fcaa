#include "updates/job.h"
#include "updates/linux/curl_transport.h"
#include "updates/linux/kernel_version.h"
#include "updates/linux/module_unload.h"
#include "updates/linux/worker_thread_scheduler.h"
#include "updates/platform.h"
#include "updates/steady_clock.h"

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

}  // namespace

const Platform* systemPlatform() {
  static const SteadyClock clock;
  static const KernelVersion os;
  static CurlTransport transport(lumeokit::product::kWebHost, kHttpsPort);
  static const Platform platform(clock, os, transport, systemScheduler());
  return &platform;
}

void awaitUpdateWorkers() { systemScheduler().awaitWorkers(kCheckBudget + kUnloadMarginNs); }

}  // namespace orvex::updates
