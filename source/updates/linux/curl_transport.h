// The manifest request over HTTPS with libcurl: TLS 1.2 or newer with the certificate and the
// host name verified, no redirects, cookies, authentication or content decoding, and no proxy
// but the environment's https_proxy.
#pragma once

#include <cstdint>
#include <string>

#include "updates/platform.h"

namespace orvex::updates {

class CurlTransport final : public Transport {
public:
    // Trusts the system's certificate authorities.
    CurlTransport(std::string host, uint16_t port) : host_(std::move(host)), port_(port) {}
    // Trusts only the authorities in `caFile`: for tests against local hosts.
    CurlTransport(std::string host, uint16_t port, std::string caFile)
        : host_(std::move(host)), port_(port), caFile_(std::move(caFile)) {}

    // Its exchange receives the whole response, at most one byte beyond the manifest limit, within
    // the budget.
    std::unique_ptr<Request> request(std::string_view path) override;

private:
    const std::string host_;
    const uint16_t port_;
    const std::string caFile_;
};

}  // namespace orvex::updates
