// The check's UTF-8 as WinHTTP's UTF-16 and back: the host and path going out, header values coming in.
#include <gtest/gtest.h>

#include "updates/win32/wide_text.h"

namespace orvex::updates {
namespace {

TEST(WideText, Utf8AndUtf16AreTheSameText) {
    const std::pair<std::string, std::wstring> cases[] = {
        {"", L""},
        {"/updates/v1/lumeo.json", L"/updates/v1/lumeo.json"},
        {"caf\xC3\xA9", L"caf\u00E9"},
        {"\xE2\x82\xAC 5", L"\u20AC 5"},
        {"\xF0\x9F\x8E\xB5", L"\U0001F3B5"},  // beyond the basic plane: a surrogate pair
    };
    for (const auto& [utf8, utf16] : cases) {
        EXPECT_EQ(widen(utf8), utf16) << utf8;
        EXPECT_EQ(narrow(utf16), utf8) << utf8;
    }
}

TEST(WideText, BrokenTextIsNeverPassedOnAsIs) {
    EXPECT_EQ(narrow(L"identity\xD800"), std::nullopt);
    EXPECT_EQ(narrow(L"\xDC00identity"), std::nullopt);
    EXPECT_EQ(widen("lumeo\xFF"), L"lumeo\uFFFD");
}

}  // namespace
}  // namespace orvex::updates
