// The names a libcurl request would look up itself, which the transport looks up first within the
// budget: the update host's, or the proxy's at the port libcurl would take.
#include <gtest/gtest.h>

#include "updates/linux/curl_route.h"
#include "updates/linux/name_lookup.h"

namespace orvex::updates {
namespace {

struct RouteCase {
    const char* proxy;
    std::vector<std::pair<std::string, long>> lookedUp;  // nothing: libcurl refuses the proxy too
    long proxyPort;
};

TEST(CurlRoute, NamesTheEndpointsLibcurlWouldLookUp) {
    using Names = std::vector<std::pair<std::string, long>>;
    const RouteCase cases[] = {
        {"", Names{{"update.example", 443}}, 0},
        {"http://proxy.example:3128", Names{{"proxy.example", 3128}}, 3128},
        {"proxy.example:3128", Names{{"proxy.example", 3128}}, 3128},
        {"http://proxy.example", Names{{"proxy.example", 1080}}, 1080},
        {"https://proxy.example", Names{{"proxy.example", 443}}, 443},
        {"HTTP://Proxy.Example:8080", Names{{"Proxy.Example", 8080}}, 8080},
        {"http://[::1]:3128", Names{{"::1", 3128}}, 3128},
        {"socks5h://proxy.example:1080", Names{{"proxy.example", 1080}}, 1080},
        {"socks4a://proxy.example:1080", Names{{"proxy.example", 1080}}, 1080},
        // These take addresses: the update host's name is looked up here too.
        {"socks5://proxy.example:1080", Names{{"proxy.example", 1080}, {"update.example", 443}}, 1080},
        {"socks4://proxy.example", Names{{"proxy.example", 1080}, {"update.example", 443}}, 1080},
        {"http://proxy.example:99999", Names{}, 0},
        {"http://", Names{}, 0},
    };
    for (const RouteCase& c : cases) {
        SCOPED_TRACE(c.proxy);
        const std::optional<Route> route = routeTo("update.example", 443, c.proxy);
        if (c.lookedUp.empty()) {
            EXPECT_FALSE(route.has_value());
            continue;
        }
        ASSERT_TRUE(route.has_value());
        EXPECT_EQ(route->proxy, c.proxy);
        EXPECT_EQ(route->proxyPort, c.proxyPort);
        Names names;
        for (const Endpoint& endpoint : route->lookedUp) names.emplace_back(endpoint.host, endpoint.port);
        EXPECT_EQ(names, c.lookedUp);
    }
}

TEST(CurlRoute, PinsEveryAddressWithIpv6InBrackets) {
    EXPECT_EQ(pinnedAddresses({"update.example", 443}, {"192.0.2.7", "2001:db8::7"}),
              "update.example:443:192.0.2.7,[2001:db8::7]");
}

class LeftMs final : public Budget {
public:
    explicit LeftMs(int32_t ms) : ms_(ms) {}
    int32_t remainingMs() const override { return ms_; }

private:
    int32_t ms_;
};

TEST(NameLookup, AddressesNeedNoLookupAndNoBudgetAllowsNone) {
    for (const char* address : {"127.0.0.1", "::1", "2001:db8::7"}) EXPECT_TRUE(isNumericAddress(address)) << address;
    for (const char* name : {"localhost", "update.example", "[::1]", ""}) EXPECT_FALSE(isNumericAddress(name)) << name;
    // localhost is in every hosts file: no resolver is asked.
    const auto found = lookUpAddresses("localhost", LeftMs(3000));
    ASSERT_TRUE(found.has_value());
    EXPECT_FALSE(found->empty());
    EXPECT_FALSE(lookUpAddresses("localhost", LeftMs(0)).has_value());
}

}  // namespace
}  // namespace orvex::updates
