// Reads an update response's body in bounded chunks, never more than the manifest limit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "updates/platform.h"

namespace orvex::updates {

inline constexpr size_t kReadChunkBytes = 2048;

// The whole body, or nothing when a read fails, time runs out, the body exceeds the limit or
// differs from the declared length.
std::optional<std::vector<uint8_t>> readBody(Exchange& exchange, const Budget& budget,
                                             std::optional<size_t> declaredBytes);

}  // namespace orvex::updates
