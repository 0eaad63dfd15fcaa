#include "updates/platform.h"

namespace orvex::updates {

// No network backend here yet: every check is refused at start.
const Platform* systemPlatform() { return nullptr; }

}  // namespace orvex::updates
