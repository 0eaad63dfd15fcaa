// A reference that keeps this module mapped while an object handed to a client lives: a screen
// reader may call and release it after the host has freed the module.
#pragma once

#include <windows.h>

namespace lumeokit::win32 {

class ModuleReference {
public:
    ModuleReference();
    // The reference goes from a pool thread once its callback has returned, so the last one never
    // unmaps code that is still running.
    ~ModuleReference();
    ModuleReference(const ModuleReference&) = delete;
    ModuleReference& operator=(const ModuleReference&) = delete;

private:
    HMODULE module_ = nullptr;
};

}  // namespace lumeokit::win32
