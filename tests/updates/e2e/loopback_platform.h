// What the end-to-end update check takes from each system: its real services, aimed at a local host.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>

#include "updates/platform.h"

namespace orvex::updates::e2e {

// The folder of the local hosts (ports, certificates), as run_e2e.sh hands it over.
inline std::string e2eDir() {
    const char* dir = std::getenv("LUMEO_E2E_DIR");
    return dir != nullptr ? dir : "";
}

// The system's transport aimed at the local host on `port` and trusting the run's test CA, with
// the system's clock, version query and worker. Kept for the whole run: a worker may outlive the
// session that started it.
const Platform& loopbackPlatform(uint16_t port);

#if !defined(_WIN32)
// The same aimed at `hostName`, which only the resolver of run_e2e.sh's private network namespace
// knows: it answers for some names and never for others.
const Platform& loopbackPlatform(const std::string& hostName, uint16_t port);
#endif

}  // namespace orvex::updates::e2e
