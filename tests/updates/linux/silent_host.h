// A TCP host on 127.0.0.1 that takes connections and never answers, and tells what it was sent.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvex::updates::testing {

// What a check spends on a host that never answers, and the slack a loaded machine gets past it.
inline constexpr std::chrono::seconds kBudget{5};
inline constexpr std::chrono::milliseconds kMargin{1500};

class SilentHost {
public:
    SilentHost() {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof(address);
        if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            listen(listener_, 8) != 0 || getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
            return;
        }
        port_ = ntohs(address.sin_port);
    }
    ~SilentHost() {
        for (int connection : connections_) close(connection);
        if (listener_ >= 0) close(listener_);
    }
    SilentHost(const SilentHost&) = delete;
    SilentHost& operator=(const SilentHost&) = delete;

    uint16_t port() const { return port_; }

    // Whether a received request is the tunnel a client asks its proxy for to the update host.
    static bool isConnectToUpdateHost(const std::string& request) {
        return request.rfind(std::string("CONNECT ") + LUMEO_WEB_HOST + ":443 ", 0) == 0;
    }

    // Waits up to `limit` for a connection and whatever it sends until it pauses for 200 ms; the
    // connection stays open and unanswered. Nothing when no one connected.
    std::optional<std::string> receive(std::chrono::milliseconds limit) {
        if (!readable(listener_, limit)) return std::nullopt;
        const int connection = accept(listener_, nullptr, nullptr);
        if (connection < 0) return std::nullopt;
        connections_.push_back(connection);
        std::string received;
        char buffer[1024];
        while (readable(connection, std::chrono::milliseconds(200))) {
            const ssize_t got = ::read(connection, buffer, sizeof(buffer));
            if (got <= 0) break;
            received.append(buffer, static_cast<size_t>(got));
        }
        return received;
    }

private:
    static bool readable(int fd, std::chrono::milliseconds limit) {
        pollfd entry{fd, POLLIN, 0};
        return poll(&entry, 1, static_cast<int>(limit.count())) == 1;
    }

    int listener_ = -1;
    uint16_t port_ = 0;
    std::vector<int> connections_;
};

// Makes the silent host this process's https_proxy, which the shipped transport honours, so that a
// check started meanwhile waits for an answer that never comes.
class SilentProxy {
public:
    explicit SilentProxy(const SilentHost& host) {
        unsetenv("no_proxy");
        unsetenv("NO_PROXY");
        setenv("https_proxy", ("http://127.0.0.1:" + std::to_string(host.port())).c_str(), 1);
    }
    ~SilentProxy() { unsetenv("https_proxy"); }
    SilentProxy(const SilentProxy&) = delete;
    SilentProxy& operator=(const SilentProxy&) = delete;
};

}  // namespace orvex::updates::testing
