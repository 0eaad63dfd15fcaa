// Outcome of an update check, as the editor shows it.
#pragma once

#include <cstdint>

namespace orvex::updates {

enum class UpdateStatus : int32_t { Idle = 0, Checking = 1, UpdateAvailable = 2, UpToDate = 3, Failed = 4 };

}  // namespace orvex::updates
