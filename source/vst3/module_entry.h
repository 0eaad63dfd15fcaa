// What the module entry records about the loaded module file.
#pragma once

namespace lumeokit::vst3 {

#if defined(_WIN32)
// The module's instance handle (HINSTANCE) and its directory, ending with a backslash.
extern void* gModuleHandle;
extern wchar_t gModuleDirectory[260];
#endif

}  // namespace lumeokit::vst3
