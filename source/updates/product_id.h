// Product identifiers: 1 to 64 of a-z, 0-9 and "-", no "-" at either end or twice in a row.
#pragma once

#include <string_view>

namespace orvex::updates {

bool isValidProductId(std::string_view id);

}  // namespace orvex::updates
