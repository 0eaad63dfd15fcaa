/*
 * Widens each char to one UTF-16 unit, which holds for ASCII alone, and builds the version line
 * from that.
 */
#include "overlay_text.h"

#include "product/product.h"

namespace lumeokit {

std::u16string fromAscii(const char* text) {
    std::u16string out;
    for (; *text; ++text) out += static_cast<char16_t>(*text);
    return out;
}

std::u16string versionLine(const char* suffix) {
    return fromAscii(product::kVersion) + u"  \u00B7  " + fromAscii(suffix);
}

}  // namespace lumeokit
