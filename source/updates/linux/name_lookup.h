// Looks up a host's addresses within a check's budget, with glibc's getaddrinfo_a, so that a
// resolver that never answers holds neither the worker nor the module past the deadline.
//
// A lookup still running when the budget ends is abandoned, not waited for. It goes on in glibc's
// own helper thread, which runs only glibc's code (kept loaded for it), so the module may be
// unloaded meanwhile; but that thread reads the request and writes the result and status into
// memory we handed it, so that memory stays allocated until the lookup has ended: a later lookup
// frees it then, and one still running when the module is unloaded is left to libc for good (a few
// hundred bytes).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "updates/platform.h"

namespace orvex::updates {

// The numeric addresses of `host` ("192.0.2.7", "2001:db8::7"); nothing when the lookup fails, the
// check is cancelled or its budget ends first.
std::optional<std::vector<std::string>> lookUpAddresses(const std::string& host, const Budget& budget);

// Whether `host` is an address already and needs no lookup.
bool isNumericAddress(const std::string& host);

}  // namespace orvex::updates
