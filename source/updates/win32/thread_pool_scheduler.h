// Runs update workers on the process's default thread pool, each holding this module until the
// pool has returned from it.
#pragma once

#include "updates/platform.h"

namespace orvex::updates {

class ThreadPoolScheduler final : public Scheduler {
public:
    bool submit(Work& work) override;
};

}  // namespace orvex::updates
