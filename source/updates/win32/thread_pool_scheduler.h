// Runs update workers on the process's default thread pool and keeps this module loaded while
// one exists.
#pragma once

#include "updates/platform.h"

namespace orvex::updates {

class ThreadPoolScheduler final : public Scheduler {
 public:
  ModuleRef acquireModule() override;
  void releaseModule(ModuleRef module) override;
  bool submit(Work& work) override;
};

}  // namespace orvex::updates
