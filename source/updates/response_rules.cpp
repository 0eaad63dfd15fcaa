#include "updates/response_rules.h"

#include "updates/manifest_limits.h"

namespace orvex::updates {

namespace {

using Outcome = HeaderLookup::Outcome;

// A value that does not fit its buffer is a failed query, whatever the transport reported. The
// buffers are WinHTTP's, of UTF-16 units; counting bytes as units changes no verdict, since only an
// ASCII value can pass a rule.
bool fits(const HeaderLookup& header, size_t bufferBytes) {
    return header.outcome == Outcome::Found && (header.value.size() + 1) * 2 <= bufferBytes;
}

std::string_view trimmed(std::string_view text) {
    const auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

// ASCII only: tolower follows the host's locale, and under a Turkish one 'I' is no longer 'i'.
std::string lowered(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return result;
}

}  // namespace

bool isJsonUtf8(const HeaderLookup& contentType) {
    if (!fits(contentType, kContentTypeBufferBytes)) return false;
    const std::string value = lowered(contentType.value);
    const std::string_view whole(value);
    const size_t semicolon = whole.find(';');
    if (trimmed(whole.substr(0, semicolon)) != "application/json") return false;
    if (semicolon == std::string_view::npos) return true;
    const std::string_view parameter = trimmed(whole.substr(semicolon + 1));
    return parameter == "charset=utf-8" || parameter == "charset=\"utf-8\"";
}

bool isUnencoded(const HeaderLookup& contentEncoding) {
    if (contentEncoding.outcome == Outcome::Absent) return true;
    return fits(contentEncoding, kContentEncodingBufferBytes) && lowered(contentEncoding.value) == "identity";
}

DeclaredLength declaredLength(const HeaderLookup& contentLength) {
    if (contentLength.outcome == Outcome::Absent) return {true, std::nullopt};
    if (!fits(contentLength, kContentLengthBufferBytes) || contentLength.value.empty()) return {};
    size_t bytes = 0;
    for (char c : contentLength.value) {
        if (c < '0' || c > '9') return {};
        bytes = bytes * 10 + static_cast<size_t>(c - '0');
        if (bytes > kMaxManifestBytes) return {};
    }
    if (bytes == 0) return {};
    return {true, bytes};
}

bool isFramedSoundly(const HeaderLookup& contentLength, const HeaderLookup& transferEncoding) {
    if (transferEncoding.outcome == Outcome::Absent) return true;
    return contentLength.outcome == Outcome::Absent && fits(transferEncoding, kTransferEncodingBufferBytes) &&
           trimmed(lowered(transferEncoding.value)) == "chunked";
}

}  // namespace orvex::updates
