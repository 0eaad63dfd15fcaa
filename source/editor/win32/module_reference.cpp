#include "module_reference.h"

namespace lumeokit::win32 {

namespace {

void CALLBACK dropReference(PTP_CALLBACK_INSTANCE instance, void* module) {
    FreeLibraryWhenCallbackReturns(instance, static_cast<HMODULE>(module));
}

}  // namespace

ModuleReference::ModuleReference() {
    // Any address inside this module names it; the flag adds a reference.
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&dropReference), &module_);
}

ModuleReference::~ModuleReference() {
    // When the pool cannot take the call the module stays loaded: a leak, never a crash.
    if (module_) TrySubmitThreadpoolCallback(&dropReference, module_, nullptr);
}

}  // namespace lumeokit::win32
