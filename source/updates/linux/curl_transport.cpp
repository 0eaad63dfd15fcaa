#include "updates/linux/curl_transport.h"

#include <openssl/ssl.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "updates/linux/curl_library.h"
#include "updates/linux/curl_response_headers.h"
#include "updates/linux/curl_route.h"
#include "updates/linux/name_lookup.h"
#include "updates/manifest_limits.h"

namespace orvex::updates {

namespace {

constexpr const char* kUserAgent = "Orvex-UpdateCheck/1";
constexpr const char* kRequestHeaders[] = {"Accept: application/json", "Accept-Encoding: identity",
                                           "Cache-Control: no-cache"};
// Enough to tell an oversized body from one at the limit.
constexpr size_t kKeptBodyBytes = kMaxManifestBytes + 1;

// The only proxy setting taken from the environment; curl would also read all_proxy.
std::string httpsProxy() {
    const char* proxy = std::getenv("https_proxy");
    if (proxy == nullptr || *proxy == '\0') proxy = std::getenv("HTTPS_PROXY");
    return proxy != nullptr ? proxy : "";
}

class CurlExchange final : public Exchange {
public:
    explicit CurlExchange(const CurlLibrary& curl) : curl_(curl), easy_(curl.easy_init()) {}
    ~CurlExchange() override {
        if (easy_ != nullptr) curl_.easy_cleanup(easy_);
        curl_.slist_free_all(headers_);
        curl_.slist_free_all(pinned_);
    }
    CurlExchange(const CurlExchange&) = delete;
    CurlExchange& operator=(const CurlExchange&) = delete;

    // False when libcurl refuses any setting, TLS 1.2 as the lowest version among them. `pinned`
    // gives the addresses of every name on the route, so that libcurl looks up none itself.
    bool prepare(const std::string& url, const std::string& caFile, const Route& route,
                 const std::vector<std::string>& pinned, const Budget& budget) {
        if (easy_ == nullptr) return false;
        for (const char* line : kRequestHeaders) {
            if (!append(headers_, line)) return false;
        }
        for (const std::string& line : pinned) {
            if (!append(pinned_, line.c_str())) return false;
        }
        const int32_t ms = budget.remainingMs();
        bool ok = ms > 0;
        const auto set = [&](CURLoption option, auto value) {
            ok = ok && curl_.easy_setopt(easy_, option, value) == CURLE_OK;
        };
        set(CURLOPT_URL, url.c_str());
        set(CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTPS));
        set(CURLOPT_FOLLOWLOCATION, 0L);
        set(CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
        set(CURLOPT_USERAGENT, kUserAgent);
        set(CURLOPT_HTTPHEADER, headers_);
        set(CURLOPT_HTTP_CONTENT_DECODING, 0L);
        set(CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
        set(CURLOPT_SSL_VERIFYPEER, 1L);
        set(CURLOPT_SSL_VERIFYHOST, 2L);
        set(CURLOPT_SSL_CTX_FUNCTION, &onTlsContext);
        set(CURLOPT_SSL_CTX_DATA, this);
        if (!caFile.empty()) {
            set(CURLOPT_CAINFO, caFile.c_str());
            set(CURLOPT_CAPATH, static_cast<const char*>(nullptr));
        }
        // An empty proxy also stops libcurl from looking for one in the environment itself, and an
        // empty exemption list from taking no_proxy there.
        set(CURLOPT_PROXY, route.proxy.c_str());
        set(CURLOPT_NOPROXY, "");
        if (!route.proxy.empty()) set(CURLOPT_PROXYPORT, route.proxyPort);
        set(CURLOPT_RESOLVE, pinned_);
        // No signals: the worker shares the process with the host.
        set(CURLOPT_NOSIGNAL, 1L);
        set(CURLOPT_TIMEOUT_MS, static_cast<long>(ms));
        set(CURLOPT_NOPROGRESS, 0L);
        set(CURLOPT_XFERINFOFUNCTION, &onProgress);
        set(CURLOPT_XFERINFODATA, &budget);
        set(CURLOPT_HEADERFUNCTION, &onHeaderLine);
        set(CURLOPT_HEADERDATA, this);
        set(CURLOPT_WRITEFUNCTION, &onBody);
        set(CURLOPT_WRITEDATA, this);
        return ok;
    }

    // The response arrived whole, or was cut off one byte beyond the limit, for the rules to judge;
    // in HTTP/1.1, and, when only the connection's end delimits the body, with TLS's own end.
    bool perform() {
        const CURLcode result = curl_.easy_perform(easy_);
        if (result != CURLE_OK && !(result == CURLE_WRITE_ERROR && body_.size() == kKeptBodyBytes)) return false;
        long version = 0;
        if (curl_.easy_getinfo(easy_, CURLINFO_HTTP_VERSION, &version) != CURLE_OK ||
            (version != CURL_HTTP_VERSION_1_1 && version != CURL_HTTP_VERSION_1_0)) {
            return false;
        }
        return !endsWithConnection() || tlsClosed_ || body_.size() == kKeptBodyBytes;
    }

    // Nothing is left to wait for once the response is here.
    bool setTimeouts(int32_t) override { return true; }

    std::optional<uint32_t> statusCode() override {
        long code = 0;
        if (curl_.easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &code) != CURLE_OK || code <= 0) return std::nullopt;
        return static_cast<uint32_t>(code);
    }

    HeaderLookup header(HeaderField field) override { return responseHeaders_.lookup(field); }

    bool read(uint8_t* into, size_t wanted, size_t& got) override {
        got = std::min(wanted, body_.size() - delivered_);
        std::copy_n(body_.begin() + static_cast<std::ptrdiff_t>(delivered_), got, into);
        delivered_ += got;
        return true;
    }

private:
    // Neither a length nor chunks: without TLS's close_notify, a cut connection looks like the end.
    bool endsWithConnection() {
        return header(HeaderField::ContentLength).outcome == HeaderLookup::Outcome::Absent &&
               header(HeaderField::TransferEncoding).outcome == HeaderLookup::Outcome::Absent;
    }

    // libcurl hands over each TLS context before its handshake; the exchange watches for the update
    // host's close_notify alert there, which libcurl does not report. An HTTPS proxy's context comes
    // first, the update host's last.
    static CURLcode onTlsContext(CURL*, void* context, void* exchange) {
        auto* tls = static_cast<SSL_CTX*>(context);
        auto& self = *static_cast<CurlExchange*>(exchange);
        self.updateHostTls_ = tls;
        self.curl_.ssl_ctx_set_msg_callback(tls, &onTlsMessage);
        self.curl_.ssl_ctx_ctrl(tls, SSL_CTRL_SET_MSG_CALLBACK_ARG, 0, exchange);
        return CURLE_OK;
    }

    static void onTlsMessage(int sent, int, int type, const void* bytes, size_t length, SSL* ssl, void* context) {
        auto& exchange = *static_cast<CurlExchange*>(context);
        const auto* alert = static_cast<const uint8_t*>(bytes);
        if (!sent && type == SSL3_RT_ALERT && length == 2 && alert[1] == SSL_AD_CLOSE_NOTIFY &&
            exchange.curl_.ssl_get_ssl_ctx(ssl) == exchange.updateHostTls_) {
            exchange.tlsClosed_ = true;
        }
    }

    bool append(curl_slist*& list, const char* line) {
        curl_slist* extended = curl_.slist_append(list, line);
        if (extended == nullptr) return false;
        list = extended;
        return true;
    }

    // A cancelled or late check stops at once rather than at libcurl's own timeout.
    static int onProgress(void* budget, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
        return static_cast<const Budget*>(budget)->remainingMs() > 0 ? 0 : 1;
    }

    static size_t onHeaderLine(char* data, size_t /*always 1*/, size_t bytes, void* exchange) {
        try {
            static_cast<CurlExchange*>(exchange)->responseHeaders_.take(std::string_view(data, bytes));
        } catch (...) {
            return 0;  // no exception may cross libcurl; less than offered stops the transfer
        }
        return bytes;
    }

    static size_t onBody(char* data, size_t /*always 1*/, size_t bytes, void* exchange) {
        std::vector<uint8_t>& body = static_cast<CurlExchange*>(exchange)->body_;
        const size_t kept = std::min(bytes, kKeptBodyBytes - body.size());
        try {
            body.insert(body.end(), data, data + kept);
        } catch (...) {
            return 0;  // no exception may cross libcurl
        }
        return kept;  // less than offered stops the transfer
    }

    const CurlLibrary& curl_;
    CURL* const easy_;
    curl_slist* headers_ = nullptr;
    curl_slist* pinned_ = nullptr;
    const SSL_CTX* updateHostTls_ = nullptr;
    bool tlsClosed_ = false;  // by the update host's close_notify
    ResponseHeaders responseHeaders_;
    std::vector<uint8_t> body_;
    size_t delivered_ = 0;
};

// The addresses of every name on the route, looked up within the budget; nothing when any lookup
// fails or the budget ends first.
std::optional<std::vector<std::string>> pinnedRoute(const Route& route, const Budget& budget) {
    std::vector<std::string> pinned;
    for (const Endpoint& endpoint : route.lookedUp) {
        if (isNumericAddress(endpoint.host)) continue;
        const std::optional<std::vector<std::string>> addresses = lookUpAddresses(endpoint.host, budget);
        if (!addresses) return std::nullopt;
        pinned.push_back(pinnedAddresses(endpoint, *addresses));
    }
    return pinned;
}

// The proxy is taken when the check starts: the host may change its environment while the worker runs.
class CurlRequest final : public Request {
public:
    CurlRequest(const std::string& host, uint16_t port, std::string_view path, const std::string& caFile)
        : host_(host),
          port_(port),
          url_("https://" + host + ":" + std::to_string(port) + std::string(path)),
          caFile_(caFile),
          proxy_(httpsProxy()) {}

    std::unique_ptr<Exchange> send(const Budget& budget) override {
        const CurlLibrary* curl = curlLibrary();
        if (curl == nullptr) return nullptr;
        const std::optional<Route> route = routeTo(host_, port_, proxy_);
        if (!route) return nullptr;
        const std::optional<std::vector<std::string>> pinned = pinnedRoute(*route, budget);
        if (!pinned) return nullptr;
        auto exchange = std::make_unique<CurlExchange>(*curl);
        if (!exchange->prepare(url_, caFile_, *route, *pinned, budget) || !exchange->perform()) return nullptr;
        return exchange;
    }

private:
    const std::string host_;
    const uint16_t port_;
    const std::string url_;
    const std::string caFile_;
    const std::string proxy_;
};

}  // namespace

std::unique_ptr<Request> CurlTransport::request(std::string_view path) {
    return std::make_unique<CurlRequest>(host_, port_, path, caFile_);
}

}  // namespace orvex::updates
