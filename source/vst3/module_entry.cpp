// The module entry points hosts call around loading and unloading: InitDll/ExitDll on Windows,
// ModuleEntry/ModuleExit on Linux. Both count; every exit also runs the features' exit hooks.
#include "module_entry.h"

#include <atomic>

#include "module_exit.h"
#include "pluginterfaces/base/fplatform.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace lumeokit::vst3 {
namespace {

std::atomic<int> moduleCounter{0};

bool enterModule() {
    ++moduleCounter;
    return true;
}

// Every exit counts, also one too many: a host's later entry then only makes up for it. The hooks
// run at every exit, not only the last: a host may unload the module after any of them.
bool exitModule() {
    runModuleExitHooks();
    return moduleCounter.fetch_sub(1) > 0;
}

}  // namespace

#if defined(_WIN32)
void* gModuleHandle = nullptr;
wchar_t gModuleDirectory[260] = {};
#endif

}  // namespace lumeokit::vst3

#if defined(_WIN32)
extern "C" {

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        lumeokit::vst3::gModuleHandle = instance;
        wchar_t* dir = lumeokit::vst3::gModuleDirectory;
        const DWORD length = GetModuleFileNameW(instance, dir, 260);
        DWORD cut = 0;
        for (DWORD i = 0; i < length && i < 260; ++i)
            if (dir[i] == L'\\') cut = i + 1;
        dir[cut < 260 ? cut : 259] = 0;
    }
    return TRUE;
}

SMTG_EXPORT_SYMBOL bool InitDll() { return lumeokit::vst3::enterModule(); }
SMTG_EXPORT_SYMBOL bool ExitDll() { return lumeokit::vst3::exitModule(); }

}
#else
extern "C" {

SMTG_EXPORT_SYMBOL bool ModuleEntry(void*) { return lumeokit::vst3::enterModule(); }
SMTG_EXPORT_SYMBOL bool ModuleExit() { return lumeokit::vst3::exitModule(); }

}
#endif
