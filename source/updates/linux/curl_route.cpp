/*
 * Works out which names must be resolved for a request and formats the results for libcurl.
 * Without a proxy, routeTo() yields the host itself; with one, it lets libcurl's URL parser split
 * the proxy string and lists the proxy, plus the host for two SOCKS schemes. pinnedAddresses()
 * turns one such endpoint and its addresses into a line.
 */
#include "updates/linux/curl_route.h"

#include <memory>

#include "updates/linux/curl_library.h"

namespace orvex::updates {

namespace {

// libcurl's own defaults for a proxy string without a port.
constexpr long kHttpsProxyPort = 443;
constexpr long kOtherProxyPort = 1080;

struct UrlDeleter {
    const CurlLibrary& curl;
    void operator()(CURLU* url) const { curl.url_cleanup(url); }
};

std::optional<std::string> part(const CurlLibrary& curl, CURLU* url, CURLUPart which) {
    char* text = nullptr;
    if (curl.url_get(url, which, &text, 0) != CURLUE_OK) return std::nullopt;
    std::string value(text);
    // The text is libcurl's allocation, so it is copied first and given back to libcurl's own
    // free.
    curl.free(text);
    return value;
}

std::string withoutBrackets(const std::string& host) {
    return host.size() >= 2 && host.front() == '[' && host.back() == ']' ? host.substr(1, host.size() - 2) : host;
}

}  // namespace

std::optional<Route> routeTo(const std::string& host, uint16_t port, const std::string& proxy) {
    if (proxy.empty()) return Route{{}, 0, {{host, port}}};
    const CurlLibrary* curl = curlLibrary();
    if (curl == nullptr) return std::nullopt;
    const std::unique_ptr<CURLU, UrlDeleter> url(curl->url(), UrlDeleter{*curl});
    // Parsed as libcurl parses a proxy string: a missing scheme is guessed, any scheme is read.
    if (!url || curl->url_set(url.get(), CURLUPART_URL, proxy.c_str(), CURLU_NON_SUPPORT_SCHEME | CURLU_GUESS_SCHEME) !=
                    CURLUE_OK) {
        return std::nullopt;
    }
    const std::optional<std::string> scheme = part(*curl, url.get(), CURLUPART_SCHEME);
    const std::optional<std::string> proxyHost = part(*curl, url.get(), CURLUPART_HOST);
    if (!scheme || !proxyHost) return std::nullopt;
    const std::optional<std::string> givenPort = part(*curl, url.get(), CURLUPART_PORT);
    // With no port in the string, an https proxy gets 443, an http or socks5 one 1080.
    const long proxyPort = givenPort ? std::stol(*givenPort) : *scheme == "https" ? kHttpsProxyPort : kOtherProxyPort;
    Route route{proxy, proxyPort, {{withoutBrackets(*proxyHost), proxyPort}}};
    // socks4a and socks5h are left out: they pass the name to the proxy to resolve.
    if (*scheme == "socks4" || *scheme == "socks5") route.lookedUp.push_back({host, port});
    return route;
}

std::string pinnedAddresses(const Endpoint& endpoint, const std::vector<std::string>& addresses) {
    std::string line = endpoint.host + ":" + std::to_string(endpoint.port) + ":";
    for (size_t i = 0; i < addresses.size(); ++i) {
        const std::string& address = addresses[i];
        if (i > 0) line += ",";
        // Brackets keep an IPv6 address's colons apart from the separators: addresses A and B, B
        // being IPv6, give host:443:A,[B].
        line += address.find(':') != std::string::npos ? "[" + address + "]" : address;
    }
    return line;
}

}  // namespace orvex::updates
