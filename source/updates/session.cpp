#include "updates/session.h"

#include "updates/platform.h"

namespace orvex::updates {

Session::Session() : platform_(systemPlatform()) {}
Session::Session(const Platform& platform) : platform_(&platform) {}
Session::~Session() { cancel(); }

bool Session::start(const ReleaseIdentity&) { return false; }
UpdateStatus Session::poll() { return UpdateStatus::Idle; }
void Session::cancel() {}

}  // namespace orvex::updates
