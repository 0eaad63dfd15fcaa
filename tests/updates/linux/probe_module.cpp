// A module for the unload tests: the shipped module's entry points and update check, plus a way
// for a test to start and abandon a check, which the shipped module offers only through its editor.
#include "updates/release_identity.h"
#include "updates/session.h"

namespace {

orvex::updates::Session& session() {
    static orvex::updates::Session shared;
    return shared;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) bool lumeoProbeStartCheck() {
    return session().start(orvex::updates::kThisRelease);
}

__attribute__((visibility("default"))) void lumeoProbeCancelCheck() { session().cancel(); }
}
