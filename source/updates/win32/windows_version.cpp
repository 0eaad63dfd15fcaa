/*
 * Asks ntdll for the system version at run time, giving nothing if the module, the function or the
 * call fails.
 */
#include "updates/win32/windows_version.h"

#include <windows.h>

namespace orvex::updates {

namespace {
using RtlGetVersionFunction = LONG(WINAPI*)(OSVERSIONINFOW*);
}

std::optional<VersionTriple> WindowsVersion::osVersion() const {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    if (ntdll == nullptr) return std::nullopt;
    const auto rtlGetVersion =
        reinterpret_cast<RtlGetVersionFunction>(reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")));
    if (rtlGetVersion == nullptr) return std::nullopt;
    OSVERSIONINFOW info{};
    // The size must be set before the call, as it tells the function which structure it is
    // filling.
    info.dwOSVersionInfoSize = sizeof(info);
    static_assert(sizeof(OSVERSIONINFOW) == 276);
    // Zero is STATUS_SUCCESS.
    if (rtlGetVersion(&info) != 0) return std::nullopt;
    return VersionTriple{info.dwMajorVersion, info.dwMinorVersion, info.dwBuildNumber};
}

}  // namespace orvex::updates
