/*
 * Decides whether decoded images are fit to show and locates the knob's disc by scanning the alpha
 * channel for the bounding box of its opaque pixels.
 */
#include "artwork.h"

#include <cstring>

namespace lumeokit {

namespace {

constexpr int kMaxBackgroundSide = 8192;
constexpr int kMinFaceSide = 32;
constexpr int kMaxFaceSide = 4096;
constexpr uint32_t kOpaqueAlpha = 128;

}  // namespace

bool isUsableBackgroundSize(int width, int height) {
    return width >= 1 && width <= kMaxBackgroundSide && height >= 1 && height <= kMaxBackgroundSide;
}

std::optional<FaceDisc> analyzeKnobFace(const uint8_t* pixels, int width, int height, int strideBytes) {
    if (width < kMinFaceSide || width > kMaxFaceSide || height < kMinFaceSide || height > kMaxFaceSide) return {};
    // Inverted start values: with no opaque pixel maxX stays -1, and the minX < maxX test below
    // rejects the image.
    int minX = width, maxX = -1, minY = height, maxY = -1;
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = pixels + static_cast<ptrdiff_t>(y) * strideBytes;
        for (int x = 0; x < width; ++x) {
            uint32_t argb;
            std::memcpy(&argb, row + 4 * x, 4);
            if ((argb >> 24) < kOpaqueAlpha) continue;
            if (x < minX) minX = x;
            if (x > maxX) maxX = x;
            if (y < minY) minY = y;
            if (y > maxY) maxY = y;
        }
    }
    if (!(minX < maxX && minY < maxY)) return {};
    const float bw = static_cast<float>(maxX - minX + 1);
    const float bh = static_cast<float>(maxY - minY + 1);
    // For a width of 100, heights from 90 to 125 pass; the extra room below is for a shadow. An
    // area spanning x 10..109 and y 20..134 gives radius 50 and centre (60, 70), not the box's
    // middle.
    if (bw < kMinFaceSide || 0.9f * bw > bh || bh > 1.25f * bw) return {};
    const float radius = bw / 2;
    return FaceDisc{minX, maxX, minY, maxY, minX + radius, minY + radius, radius};
}

}  // namespace lumeokit
