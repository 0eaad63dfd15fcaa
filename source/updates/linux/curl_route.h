// The names a libcurl request would look up itself on its way to the update host, so that the
// transport can look them up first, within the budget, and hand libcurl the addresses: libcurl's
// own resolver thread cannot be abandoned, and it is waited for until the lookup ends.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvex::updates {

struct Endpoint {
    std::string host;  // without the brackets of an IPv6 address
    long port = 0;
};

struct Route {
    std::string proxy;   // empty: straight to the update host
    long proxyPort = 0;  // the proxy's port, given to libcurl so it takes no default of its own
    std::vector<Endpoint> lookedUp;
};

// The update host's endpoint, or the proxy's: the update host's name is the proxy's to look up,
// except behind a SOCKS proxy that takes addresses, where both are looked up here. Nothing when
// the proxy cannot be parsed, which libcurl would refuse too.
std::optional<Route> routeTo(const std::string& host, uint16_t port, const std::string& proxy);

// The line that gives libcurl the addresses of `endpoint` (CURLOPT_RESOLVE).
std::string pinnedAddresses(const Endpoint& endpoint, const std::vector<std::string>& addresses);

}  // namespace orvex::updates
