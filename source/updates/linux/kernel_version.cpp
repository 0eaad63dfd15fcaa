/*
 * A failed uname call gives no version; otherwise parseKernelRelease decides what the kernel's
 * release text yields.
 */
#include "updates/linux/kernel_version.h"

#include <sys/utsname.h>

#include "updates/kernel_release.h"

namespace orvex::updates {

std::optional<VersionTriple> KernelVersion::osVersion() const {
    utsname system{};
    if (uname(&system) != 0) return std::nullopt;
    return parseKernelRelease(system.release);
}

}  // namespace orvex::updates
