// The monotonic clock every deadline is measured on.
#pragma once

#include "updates/platform.h"

namespace orvex::updates {

class SteadyClock final : public Clock {
public:
    int64_t nowNs() const override;
};

}  // namespace orvex::updates
