/*
 * Performs one HTTPS GET through WinHTTP and exposes the response as an Exchange. request() only
 * stores the path; sending it opens session, connection and request in turn, and returns the
 * exchange once the response headers are in. The exchange owns all three handles, so status,
 * headers and body can be read for as long as it lives. Each blocking stage gets its timeouts from
 * what remains of the budget, and a failure at any stage yields a null exchange.
 */
#include "updates/win32/winhttp_transport.h"

#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <array>
#include <utility>

#include "updates/response_rules.h"
#include "updates/win32/wide_text.h"

namespace orvex::updates {

namespace {

constexpr const wchar_t* kUserAgent = L"Orvex-UpdateCheck/1";
constexpr const wchar_t* kRequestHeaders =
    L"Accept: application/json\r\nAccept-Encoding: identity\r\nCache-Control: no-cache\r\n";
// Both protocol flags are tried first, with kTls12 as the fallback where the option call refuses
// the pair.
constexpr DWORD kTls12And13 = WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2 | WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_3;
constexpr DWORD kTls12 = WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2;
constexpr DWORD kRequestFlags = WINHTTP_FLAG_SECURE | WINHTTP_FLAG_REFRESH;
// With redirects disabled, a 3xx answer surfaces through statusCode() instead of being followed to
// another host.
constexpr DWORD kDisabledFeatures =
    WINHTTP_DISABLE_COOKIES | WINHTTP_DISABLE_REDIRECTS | WINHTTP_DISABLE_AUTHENTICATION;

class InternetHandle {
public:
    InternetHandle() = default;
    explicit InternetHandle(HINTERNET handle) : handle_(handle) {}
    InternetHandle(const InternetHandle&) = delete;
    InternetHandle& operator=(const InternetHandle&) = delete;
    // Swapping hands the old handle to the temporary on the right, whose destructor closes it; the
    // default null handle is simply skipped.
    InternetHandle& operator=(InternetHandle&& other) noexcept {
        std::swap(handle_, other.handle_);
        return *this;
    }
    ~InternetHandle() {
        if (handle_ != nullptr) WinHttpCloseHandle(handle_);
    }
    HINTERNET get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }

private:
    HINTERNET handle_ = nullptr;
};

bool setNumberOption(HINTERNET handle, DWORD option, DWORD value) {
    return WinHttpSetOption(handle, option, &value, sizeof(value)) != FALSE;
}

bool setTimeoutsOn(HINTERNET handle, int32_t ms) { return WinHttpSetTimeouts(handle, ms, ms, ms, ms) != FALSE; }

// Wine's WinHTTP does not bound the wait for the response headers by the receive timeout, so a host
// that never answers would hold the worker far beyond the budget; this option bounds that wait.
bool setRequestTimeouts(HINTERNET request, int32_t ms) {
    return setTimeoutsOn(request, ms) &&
           setNumberOption(request, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, static_cast<DWORD>(ms));
}

bool applyTimeoutsOn(HINTERNET handle, const Budget& budget) {
    // Read once, so the value tested is the value set. It must be above zero because WinHTTP takes
    // a timeout of 0 as no limit at all.
    const int32_t ms = budget.remainingMs();
    return ms > 0 && setTimeoutsOn(handle, ms);
}

bool applyRequestTimeouts(HINTERNET request, const Budget& budget) {
    const int32_t ms = budget.remainingMs();
    return ms > 0 && setRequestTimeouts(request, ms);
}

// Handles are closed in reverse order of members: request, connection, session.
class WinHttpExchange final : public Exchange {
public:
    InternetHandle session;
    InternetHandle connection;
    InternetHandle request;

    // Sets the same limits while the body is read as send() did for the headers.
    bool setTimeouts(int32_t ms) override { return setRequestTimeouts(request.get(), ms); }

    std::optional<uint32_t> statusCode() override {
        DWORD code = 0;
        DWORD size = sizeof(code);
        if (!WinHttpQueryHeaders(request.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                                 WINHTTP_HEADER_NAME_BY_INDEX, &code, &size, WINHTTP_NO_HEADER_INDEX)) {
            return std::nullopt;
        }
        return code;
    }

    HeaderLookup header(HeaderField field) override {
        switch (field) {
            case HeaderField::ContentType: return query<kContentTypeBufferBytes>(WINHTTP_QUERY_CONTENT_TYPE);
            case HeaderField::ContentEncoding:
                return query<kContentEncodingBufferBytes>(WINHTTP_QUERY_CONTENT_ENCODING);
            case HeaderField::ContentLength: return query<kContentLengthBufferBytes>(WINHTTP_QUERY_CONTENT_LENGTH);
            case HeaderField::TransferEncoding:
                return query<kTransferEncodingBufferBytes>(WINHTTP_QUERY_TRANSFER_ENCODING);
        }
        return {};
    }

    // Asks only for what has arrived: a read for more would wait, call after call, for a server that
    // sends one byte at a time, and the receive timeout would never bound the whole read.
    bool read(uint8_t* into, size_t wanted, size_t& got) override {
        got = 0;
        DWORD available = 0;
        if (!WinHttpQueryDataAvailable(request.get(), &available)) return false;
        // Success with nothing available marks the end of the body; got stays 0, which readBody
        // takes as its signal to finish.
        if (available == 0) return true;
        DWORD received = 0;
        // With 2048 wanted and 500 available this asks for 500; with 10 wanted it asks for 10, so
        // the caller's buffer is never overrun.
        const DWORD asked = static_cast<DWORD>(std::min<size_t>(wanted, available));
        if (!WinHttpReadData(request.get(), into, asked, &received)) return false;
        got = received;
        return true;
    }

private:
    template <size_t kBufferBytes>
    HeaderLookup query(DWORD info) {
        std::array<wchar_t, kBufferBytes / sizeof(wchar_t)> buffer{};
        // In bytes, not characters: a 48-byte buffer holds 24 units, hence 23 characters and the
        // terminator.
        DWORD size = kBufferBytes;
        DWORD index = 0;  // then that of the next line of the same header
        if (WinHttpQueryHeaders(request.get(), info, WINHTTP_HEADER_NAME_BY_INDEX, buffer.data(), &size, &index)) {
            // A second line of a header the rules read could say the opposite of the first.
            if (hasLine(info, index)) return {};
            // On success size is the byte count without the terminator, so "gzip" reports 8 and
            // gives 4 units.
            std::optional<std::string> value = narrow({buffer.data(), size / sizeof(wchar_t)});
            if (!value) return {};
            return {HeaderLookup::Outcome::Found, std::move(*value)};
        }
        // Only the not-found error means Absent. Any other failure, such as a value too long for
        // the buffer, returns the default lookup, so it is not mistaken for a missing header.
        if (GetLastError() == ERROR_WINHTTP_HEADER_NOT_FOUND) return {HeaderLookup::Outcome::Absent, {}};
        return {};
    }

    // Whether the response has a line of the header at `index`; a query that fails otherwise says yes.
    bool hasLine(DWORD info, DWORD index) {
        // With no buffer an existing line fails for lack of space, which is not the not-found
        // error and so counts as a line.
        DWORD size = 0;
        return WinHttpQueryHeaders(request.get(), info, WINHTTP_HEADER_NAME_BY_INDEX, WINHTTP_NO_OUTPUT_BUFFER, &size,
                                   &index) ||
               GetLastError() != ERROR_WINHTTP_HEADER_NOT_FOUND;
    }
};

}  // namespace

// WinHTTP takes nothing from the process that the host could change meanwhile: the worker only
// needs the path.
class WinHttpTransport::PathRequest final : public Request {
public:
    PathRequest(const WinHttpTransport& transport, std::string_view path) : transport_(transport), path_(path) {}
    std::unique_ptr<Exchange> send(const Budget& budget) override { return transport_.send(path_, budget); }

private:
    // Held by reference, so the transport must outlive the request; the path is an owned copy, so
    // the view given to request() may end sooner.
    const WinHttpTransport& transport_;
    const std::string path_;
};

WinHttpTransport::WinHttpTransport(std::string_view host, uint16_t port) : host_(widen(host)), port_(port) {}

std::unique_ptr<Request> WinHttpTransport::request(std::string_view path) {
    return std::make_unique<PathRequest>(*this, path);
}

std::unique_ptr<Exchange> WinHttpTransport::send(std::string_view path, const Budget& budget) const {
    auto exchange = std::make_unique<WinHttpExchange>();
    exchange->session = InternetHandle(WinHttpOpen(kUserAgent, WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY,
                                                   WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
    // A borrowed copy: the exchange keeps ownership, and each early return below destroys it and
    // closes whatever was opened so far.
    const HINTERNET session = exchange->session.get();
    if (!session || !applyTimeoutsOn(session, budget)) return nullptr;
    if (!setNumberOption(session, WINHTTP_OPTION_SECURE_PROTOCOLS, kTls12And13) &&
        !setNumberOption(session, WINHTTP_OPTION_SECURE_PROTOCOLS, kTls12)) {
        return nullptr;
    }
    // Checked between stages so that no new one begins once the time is spent.
    if (budget.remainingMs() <= 0) return nullptr;
    exchange->connection = InternetHandle(WinHttpConnect(session, host_.c_str(), port_, 0));
    if (!exchange->connection || budget.remainingMs() <= 0) return nullptr;
    const std::wstring widePath = widen(path);
    exchange->request =
        InternetHandle(WinHttpOpenRequest(exchange->connection.get(), L"GET", widePath.c_str(), nullptr,
                                          WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES, kRequestFlags));
    const HINTERNET request = exchange->request.get();
    // These options have to be in place before the request is sent. The high autologon level keeps
    // WinHTTP from offering the user's default credentials to a server by itself.
    if (!request || !setNumberOption(request, WINHTTP_OPTION_DISABLE_FEATURE, kDisabledFeatures) ||
        !setNumberOption(request, WINHTTP_OPTION_AUTOLOGON_POLICY, WINHTTP_AUTOLOGON_SECURITY_LEVEL_HIGH) ||
        !applyRequestTimeouts(request, budget)) {
        return nullptr;
    }
    // A length of -1 lets WinHTTP measure the null-terminated headers. The timeouts are renewed
    // between sending and receiving: if 10000 ms remained and sending took 4000, the wait for the
    // response gets 6000.
    if (!WinHttpSendRequest(request, kRequestHeaders, static_cast<DWORD>(-1), WINHTTP_NO_REQUEST_DATA, 0, 0, 0) ||
        !applyRequestTimeouts(request, budget) || !WinHttpReceiveResponse(request, nullptr)) {
        return nullptr;
    }
    return exchange;
}

}  // namespace orvex::updates
