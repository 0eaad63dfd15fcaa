/*
 * Gives steady-clock time in nanoseconds; only differences between two readings mean anything.
 */
#include "updates/steady_clock.h"

#include <chrono>

namespace orvex::updates {

int64_t SteadyClock::nowNs() const {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace orvex::updates
