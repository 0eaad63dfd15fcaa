// A module for the pool unload test: it hands the system's thread pool one piece of work that waits
// until the test lets it go, as an update check waits on the network.
#include <windows.h>

#include "updates/win32/thread_pool_scheduler.h"

namespace {

struct HeldWork {
    orvex::updates::Work work{&HeldWork::run};
    HANDLE started = nullptr;
    HANDLE letGo = nullptr;

    static void run(orvex::updates::Work& work) {
        auto& held = reinterpret_cast<HeldWork&>(work);
        SetEvent(held.started);
        WaitForSingleObject(held.letGo, INFINITE);
    }
};

}  // namespace

extern "C" __declspec(dllexport) bool lumeoProbeSubmitHeldWork(HANDLE started, HANDLE letGo) {
    static orvex::updates::ThreadPoolScheduler scheduler;
    static HeldWork held;
    held.started = started;
    held.letGo = letGo;
    return scheduler.submit(held.work);
}
