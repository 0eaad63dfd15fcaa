#include "module_exit.h"

namespace lumeokit::vst3 {
namespace {

// Null before any dynamic initialisation, so a hook made in any file may register itself.
constinit const ModuleExitHook* hooks = nullptr;

}  // namespace

ModuleExitHook::ModuleExitHook(void (*run)()) noexcept : run_(run), next_(hooks) { hooks = this; }

void runModuleExitHooks() {
    for (const ModuleExitHook* hook = hooks; hook != nullptr; hook = hook->next_) hook->run_();
}

}  // namespace lumeokit::vst3
