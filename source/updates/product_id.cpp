/*
 * Accepts or refuses a product identifier in one pass, carrying only the preceding character.
 */
#include "updates/product_id.h"

#include <cstddef>

namespace orvex::updates {

namespace {
constexpr size_t kMaxProductIdLength = 64;

bool isIdCharacter(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'; }
}  // namespace

bool isValidProductId(std::string_view id) {
    if (id.empty() || id.size() > kMaxProductIdLength || id.front() == '-' || id.back() == '-') {
        return false;
    }
    // Zero is no hyphen, so the first character never counts as a repeat; "a--b" fails at its
    // second hyphen.
    char previous = 0;
    for (char c : id) {
        if (!isIdCharacter(c) || (c == '-' && previous == '-')) return false;
        previous = c;
    }
    return true;
}

}  // namespace orvex::updates
