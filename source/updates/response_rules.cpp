#include "updates/response_rules.h"

#include "updates/manifest_limits.h"

namespace orvex::updates {

namespace {

using Outcome = HeaderLookup::Outcome;

// A value that does not fit its buffer is a failed query, whatever the transport reported.
bool fits(const HeaderLookup& header, size_t bufferBytes) {
  return header.outcome == Outcome::Found && (header.value.size() + 1) * 2 <= bufferBytes;
}

std::wstring_view trimmed(std::wstring_view text) {
  const auto isBlank = [](wchar_t c) { return c == L' ' || c == L'\t'; };
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

// ASCII only: towlower follows the host's locale, and under a Turkish one 'I' is no longer 'i'.
std::wstring lowered(std::wstring_view text) {
  std::wstring result(text);
  for (wchar_t& c : result) {
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
  }
  return result;
}

}  // namespace

bool isJsonUtf8(const HeaderLookup& contentType) {
  if (!fits(contentType, kContentTypeBufferBytes)) return false;
  const std::wstring value = lowered(contentType.value);
  const std::wstring_view whole(value);
  const size_t semicolon = whole.find(L';');
  if (trimmed(whole.substr(0, semicolon)) != L"application/json") return false;
  if (semicolon == std::wstring_view::npos) return true;
  const std::wstring_view parameter = trimmed(whole.substr(semicolon + 1));
  return parameter == L"charset=utf-8" || parameter == L"charset=\"utf-8\"";
}

bool isUnencoded(const HeaderLookup& contentEncoding) {
  if (contentEncoding.outcome == Outcome::Absent) return true;
  return fits(contentEncoding, kContentEncodingBufferBytes) && lowered(contentEncoding.value) == L"identity";
}

DeclaredLength declaredLength(const HeaderLookup& contentLength) {
  if (contentLength.outcome == Outcome::Absent) return {true, std::nullopt};
  if (!fits(contentLength, kContentLengthBufferBytes) || contentLength.value.empty()) return {};
  size_t bytes = 0;
  for (wchar_t c : contentLength.value) {
    if (c < L'0' || c > L'9') return {};
    bytes = bytes * 10 + static_cast<size_t>(c - L'0');
    if (bytes > kMaxManifestBytes) return {};
  }
  if (bytes == 0) return {};
  return {true, bytes};
}

bool isFramedSoundly(const HeaderLookup& contentLength, const HeaderLookup& transferEncoding) {
  if (transferEncoding.outcome == Outcome::Absent) return true;
  return contentLength.outcome == Outcome::Absent && fits(transferEncoding, kTransferEncodingBufferBytes) &&
         trimmed(lowered(transferEncoding.value)) == L"chunked";
}

}  // namespace orvex::updates
