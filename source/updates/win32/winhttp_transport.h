// The manifest request over HTTPS with WinHTTP in synchronous mode. Certificate and host-name
// validation stay as WinHTTP does them; redirects, cookies, authentication and automatic logon
// are off.
#pragma once

#include <cstdint>
#include <string>

#include "updates/platform.h"

namespace orvex::updates {

class WinHttpTransport final : public Transport {
public:
    WinHttpTransport(std::string_view host, uint16_t port);

    std::unique_ptr<Request> request(std::string_view path) override;

private:
    class PathRequest;
    std::unique_ptr<Exchange> send(std::string_view path, const Budget& budget) const;

    const std::wstring host_;
    const uint16_t port_;
};

}  // namespace orvex::updates
