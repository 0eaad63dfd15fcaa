#include "updates/win32/thread_pool_scheduler.h"

#include <windows.h>

#include <new>

namespace orvex::updates {

namespace {

struct Launch {
    Work* work;
    HMODULE module;
};

void CALLBACK poolCallback(PTP_CALLBACK_INSTANCE instance, void* context) {
    const Launch launch = *static_cast<Launch*>(context);
    delete static_cast<Launch*>(context);
    // First of all, so the module stays loaded exactly until this callback has returned.
    FreeLibraryWhenCallbackReturns(instance, launch.module);
    // The work blocks: the pool may give its other callbacks another thread meanwhile.
    CallbackMayRunLong(instance);
    launch.work->run(*launch.work);
}

// A reference that keeps this module loaded; null when it cannot be taken.
HMODULE holdThisModule() {
    HMODULE module = nullptr;
    // Any address inside this module names it; the flag adds a reference.
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&poolCallback),
                            &module)) {
        return nullptr;
    }
    return module;
}

}  // namespace

bool ThreadPoolScheduler::submit(Work& work) {
    const HMODULE module = holdThisModule();
    if (module == nullptr) return false;
    auto* launch = new (std::nothrow) Launch{&work, module};
    if (launch != nullptr && TrySubmitThreadpoolCallback(&poolCallback, launch, nullptr)) return true;
    delete launch;
    FreeLibrary(module);
    return false;
}

}  // namespace orvex::updates
