/*
 * Collects a response body chunk by chunk until a read yields zero bytes. Each turn renews the
 * exchange's timeouts from what is left of the budget, and checks the budget again after the read,
 * so a late chunk is dropped.
 */
#include "updates/response_body.h"

#include <algorithm>
#include <array>

#include "updates/manifest_limits.h"

namespace orvex::updates {

std::optional<std::vector<uint8_t>> readBody(Exchange& exchange, const Budget& budget,
                                             std::optional<size_t> declaredBytes) {
    std::vector<uint8_t> body;
    body.reserve(declaredBytes.value_or(kReadChunkBytes));
    std::array<uint8_t, kReadChunkBytes> chunk;
    for (;;) {
        if (!applyTimeouts(budget, exchange)) return std::nullopt;
        // One byte more than the limit allows shows an oversized body.
        const size_t wanted = std::min(kReadChunkBytes, kMaxManifestBytes + 1 - body.size());
        size_t got = 0;
        if (!exchange.read(chunk.data(), wanted, got) || got > wanted || budget.remainingMs() <= 0) {
            return std::nullopt;
        }
        if (got == 0) {
            // A body that ends early is refused too: 2999 bytes against a declared 3000.
            if (declaredBytes && body.size() != *declaredBytes) return std::nullopt;
            return body;
        }
        // Tested before appending, so the body never outgrows its limit.
        const size_t limit = declaredBytes.value_or(kMaxManifestBytes);
        if (body.size() + got > limit) return std::nullopt;
        body.insert(body.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(got));
    }
}

}  // namespace orvex::updates
