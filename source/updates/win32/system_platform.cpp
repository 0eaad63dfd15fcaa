#include "updates/platform.h"
#include "updates/steady_clock.h"
#include "updates/win32/thread_pool_scheduler.h"
#include "updates/win32/windows_version.h"
#include "updates/win32/winhttp_transport.h"

namespace orvex::updates {

namespace {
// The shipped module talks to the maker's update host over HTTPS only.
constexpr uint16_t kHttpsPort = 443;
}  // namespace

const Platform* systemPlatform() {
    static const SteadyClock clock;
    static const WindowsVersion os;
    static WinHttpTransport transport(lumeokit::product::kWebHost, kHttpsPort);
    // No module exit hook, unlike Linux: the pool itself lets the module go once a worker has returned.
    static ThreadPoolScheduler scheduler;
    static const Platform platform(clock, os, transport, scheduler);
    return &platform;
}

}  // namespace orvex::updates
