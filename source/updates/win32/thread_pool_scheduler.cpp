/*
 * Maps the scheduler interface onto the Windows default thread pool. A submitted Work travels as
 * the callback's context pointer and comes back in poolCallback, which wraps the pool's instance
 * handle in a scope object and runs the work.
 */
#include "updates/win32/thread_pool_scheduler.h"

#include <windows.h>

namespace orvex::updates {

namespace {

// Lives on the callback's stack, because the instance handle is valid only while that callback
// runs.
class PoolCallbackScope final : public CallbackScope {
 public:
  explicit PoolCallbackScope(PTP_CALLBACK_INSTANCE instance) : instance_(instance) {}

  void releaseModuleOnReturn(ModuleRef module) override {
    FreeLibraryWhenCallbackReturns(instance_, static_cast<HMODULE>(module));
  }
  void mayRunLong() override { CallbackMayRunLong(instance_); }

 private:
  PTP_CALLBACK_INSTANCE instance_;
};

void CALLBACK poolCallback(PTP_CALLBACK_INSTANCE instance, void* context) {
  PoolCallbackScope scope(instance);
  Work& work = *static_cast<Work*>(context);
  work.run(scope, work);
}

}  // namespace

ModuleRef ThreadPoolScheduler::acquireModule() {
  HMODULE module = nullptr;
  // Any address inside this module names it; the flag adds a reference.
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&poolCallback),
                          &module)) {
    return nullptr;
  }
  return module;
}

void ThreadPoolScheduler::releaseModule(ModuleRef module) { FreeLibrary(static_cast<HMODULE>(module)); }

// Only the address is queued, so the Work must stay alive until its callback has used it.
bool ThreadPoolScheduler::submit(Work& work) {
  return TrySubmitThreadpoolCallback(&poolCallback, &work, nullptr) != FALSE;
}

}  // namespace orvex::updates
