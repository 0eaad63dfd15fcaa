#include "overlay_text.h"

#include "product/product.h"

namespace lumeokit {

namespace {

template <typename Char>
std::u16string widened(const Char* text) {
    std::u16string out;
    for (; *text; ++text) out += static_cast<char16_t>(*text);
    return out;
}

}  // namespace

std::u16string fromAscii(const char* text) { return widened(text); }

std::u16string fromAscii(const wchar_t* text) { return widened(text); }

std::u16string versionLine(const char* suffix) {
    return fromAscii(product::kVersion) + u"  \u00B7  " + fromAscii(suffix);
}

}  // namespace lumeokit
