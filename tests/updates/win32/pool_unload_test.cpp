// A host lets the module go while a pool worker of its update check still runs: the module stays
// loaded until the work has returned, and is unloaded then.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string kProbe = LUMEO_POOL_PROBE_MODULE;

std::wstring probePath() { return std::wstring(kProbe.begin(), kProbe.end()); }

bool isProbeLoaded() { return GetModuleHandleW(probePath().c_str()) != nullptr; }

bool unloadedWithin(DWORD ms) {
    for (DWORD waited = 0; isProbeLoaded(); waited += 20) {
        if (waited >= ms) return false;
        Sleep(20);
    }
    return true;
}

struct Event {
    HANDLE handle = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ~Event() { CloseHandle(handle); }
};

TEST(PoolUnload, ModuleStaysLoadedUntilTheWorkHasReturned) {
    ASSERT_FALSE(isProbeLoaded());
    HMODULE module = LoadLibraryW(probePath().c_str());
    ASSERT_NE(module, nullptr) << "LoadLibraryW failed with error " << GetLastError();
    auto* submit = reinterpret_cast<bool (*)(HANDLE, HANDLE)>(
        reinterpret_cast<void*>(GetProcAddress(module, "lumeoProbeSubmitHeldWork")));
    ASSERT_NE(submit, nullptr);
    Event started;
    Event letGo;
    ASSERT_TRUE(submit(started.handle, letGo.handle));
    ASSERT_EQ(WaitForSingleObject(started.handle, 5000), WAIT_OBJECT_0) << "the work never started";

    FreeLibrary(module);
    EXPECT_TRUE(isProbeLoaded()) << "the host's unload took the module from under the running work";
    SetEvent(letGo.handle);
    EXPECT_TRUE(unloadedWithin(5000)) << "the work has returned, yet the module stays loaded";
}

}  // namespace
