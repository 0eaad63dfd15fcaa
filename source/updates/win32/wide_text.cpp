/*
 * Converts text between UTF-8 and UTF-16 in two passes: the first call measures, the second fills
 * a string of exactly that size.
 */
#include "updates/win32/wide_text.h"

#include <windows.h>

namespace orvex::updates {

std::wstring widen(std::string_view utf8) {
    if (utf8.empty()) return {};
    const int bytes = static_cast<int>(utf8.size());
    // With an explicit length no terminator is counted, so the result holds text alone.
    const int units = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), bytes, nullptr, 0);
    std::wstring text(static_cast<size_t>(units), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), bytes, text.data(), units);
    return text;
}

std::optional<std::string> narrow(std::wstring_view utf16) {
    // Handled apart because the API fails on zero length, which would look like invalid text.
    if (utf16.empty()) return std::string();
    const int units = static_cast<int>(utf16.size());
    const int bytes =
        WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, utf16.data(), units, nullptr, 0, nullptr, nullptr);
    if (bytes == 0) return std::nullopt;
    std::string text(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, utf16.data(), units, text.data(), bytes, nullptr, nullptr);
    return text;
}

}  // namespace orvex::updates
