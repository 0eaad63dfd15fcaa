// The libcurl transport's proxy: the environment's https_proxy, in either case, and no other
// variable that libcurl would otherwise read.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "silent_host.h"
#include "updates/linux/curl_transport.h"

namespace orvex::updates {
namespace {

using namespace std::chrono_literals;
using testing::SilentHost;

// Reports 4000 ms left until the test cancels it, then 0. The flag is atomic because the test
// thread sets it while the worker reads it.
class CancellableBudget final : public Budget {
 public:
  int32_t remainingMs() const override { return cancelled.load() ? 0 : 4000; }
  std::atomic<bool> cancelled{false};
};

constexpr const char* kProxyVariables[] = {"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY",
                                           "http_proxy",  "HTTP_PROXY",  "no_proxy",  "NO_PROXY"};

struct ProxyCase {
  const char* variable;
  bool proxied;
};

TEST(CurlTransportProxy, OnlyTheEnvironmentsHttpsProxyIsTaken) {
  const ProxyCase cases[] = {{"https_proxy", true}, {"HTTPS_PROXY", true}, {"all_proxy", false},
                             {"ALL_PROXY", false},  {"http_proxy", false}, {"HTTP_PROXY", false}};
  for (const ProxyCase& c : cases) {
    SCOPED_TRACE(c.variable);
    SilentHost proxy;
    SilentHost target;
    ASSERT_NE(proxy.port(), 0);
    ASSERT_NE(target.port(), 0);
    // Clears every variable first, so that settings inherited from the machine, a no_proxy among
    // them, cannot decide the case.
    for (const char* variable : kProxyVariables) unsetenv(variable);
    setenv(c.variable, ("http://127.0.0.1:" + std::to_string(proxy.port())).c_str(), 1);

    CurlTransport transport("127.0.0.1", target.port());
    CancellableBudget budget;
    std::thread worker([&] { EXPECT_EQ(transport.send("/updates/v1/lumeo.json", budget), nullptr); });
    SilentHost& reached = c.proxied ? proxy : target;
    SilentHost& passedBy = c.proxied ? target : proxy;
    const auto request = reached.receive(3s);
    // Needs no wait of its own: the request has already arrived at the expected host, so a
    // connection to the other one would be a second one.
    const auto bypass = passedBy.receive(0ms);
    // Neither host ever answers, so the budget is cut to zero before the join to let send give up
    // and return null.
    budget.cancelled = true;
    worker.join();
    unsetenv(c.variable);

    // Fatal assertions wait until after the join, since returning from the test with a joinable
    // thread would terminate the process.
    ASSERT_TRUE(request.has_value());
    EXPECT_FALSE(bypass.has_value());
    if (c.proxied) {
      EXPECT_EQ(request->rfind("CONNECT 127.0.0.1:" + std::to_string(target.port()) + " HTTP/1.1\r\n", 0), 0u)
          << *request;
    } else {
      // A TLS handshake record: straight to the update host.
      ASSERT_FALSE(request->empty());
      EXPECT_EQ(static_cast<uint8_t>((*request)[0]), 0x16);
    }
  }
}

}  // namespace
}  // namespace orvex::updates
