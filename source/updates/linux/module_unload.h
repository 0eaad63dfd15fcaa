// What the module's exit does for the update check before the host unloads the module.
#pragma once

namespace orvex::updates {

// Waits, for at most a check's budget and a margin, until no update worker runs any more, so
// that the unload that follows really unloads; a worker that takes longer keeps the module loaded.
void awaitUpdateWorkers();

}  // namespace orvex::updates
