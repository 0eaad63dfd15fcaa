// Work a feature needs done when the host exits the module, just before it unloads it. The feature
// registers it with a static hook of its own, so the module entry that runs the hooks knows none.
#pragma once

namespace lumeokit::vst3 {

class ModuleExitHook {
public:
    // Registers `run` for every module exit from now on. Meant for static initialisation: it
    // allocates nothing and leaves nothing to destroy, so neither the order in which statics are
    // made nor the order in which they are destroyed matters.
    explicit ModuleExitHook(void (*run)()) noexcept;
    ModuleExitHook(const ModuleExitHook&) = delete;
    ModuleExitHook& operator=(const ModuleExitHook&) = delete;

private:
    friend void runModuleExitHooks();
    void (*const run_)();
    const ModuleExitHook* const next_;
};

// Runs every registered hook, the last registered first.
void runModuleExitHooks();

}  // namespace lumeokit::vst3
