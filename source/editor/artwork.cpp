/*
 * Decodes the editor's images through an ArtworkSource, refuses those that fail their checks and
 * keeps the outcome, good or bad. Each cache entry is an optional around a pointer: an empty
 * optional means not tried yet, a null pointer inside it means tried and failed, so a failure
 * costs one attempt. The full-size images are accepted or refused together, while each scaled
 * panel stands alone.
 */
#include "artwork.h"

#include <cstring>

namespace lumeokit {

namespace {

constexpr int kMaxBackgroundSide = 8192;
constexpr int kMinFaceSide = 32;
constexpr int kMaxFaceSide = 4096;
constexpr uint32_t kOpaqueAlpha = 128;

std::unique_ptr<Originals> checkedOriginals(ArtworkSource& source) {
    auto originals = std::make_unique<Originals>();
    originals->background = source.decode(kBackgroundImageId);
    const Image* background = originals->background.get();
    if (!background || !isUsableBackgroundSize(background->width(), background->height())) return nullptr;
    originals->knobFace = source.decode(kKnobFaceImageId);
    if (!originals->knobFace) return nullptr;
    const std::optional<FaceDisc> disc = source.findFaceDisc(*originals->knobFace);
    if (!disc) return nullptr;
    originals->face = *disc;
    return originals;
}

}  // namespace

bool isUsableBackgroundSize(int width, int height) {
    return width >= 1 && width <= kMaxBackgroundSide && height >= 1 && height <= kMaxBackgroundSide;
}

std::optional<FaceDisc> analyzeKnobFace(const uint8_t* pixels, int width, int height, int strideBytes) {
    if (width < kMinFaceSide || width > kMaxFaceSide || height < kMinFaceSide || height > kMaxFaceSide) return {};
    // Bounds start inverted, so an image without an opaque pixel ends with minX = width and maxX =
    // -1 and is refused after the loops.
    int minX = width, maxX = -1, minY = height, maxY = -1;
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = pixels + static_cast<ptrdiff_t>(y) * strideBytes;
        for (int x = 0; x < width; ++x) {
            uint32_t argb;
            // Copied because a row pointer need not be aligned for uint32_t.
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
    // The height may be 0.9 to 1.25 times the width: an area 100 wide passes with 90 to 125 rows.
    if (bw < kMinFaceSide || 0.9f * bw > bh || bh > 1.25f * bw) return {};
    const float radius = bw / 2;
    // With minX 10 and maxX 109, bw is 100, radius 50 and centreX 60.
    return FaceDisc{minX, maxX, minY, maxY, minX + radius, minY + radius, radius};
}

const Originals* Artwork::originals() {
    if (!originals_) originals_ = checkedOriginals(*source_);
    return originals_->get();
}

const Image* Artwork::panel(int width, int height) {
    for (size_t i = 0; i < std::size(kScaledPanels); ++i) {
        const ScaledPanel& p = kScaledPanels[i];
        if (p.width != width || p.height != height) continue;
        if (!panels_[i]) {
            std::unique_ptr<Image> decoded = source_->decode(p.imageId);
            // A panel of another size would be copied misplaced: such a file counts as missing.
            if (decoded && (decoded->width() != width || decoded->height() != height)) decoded.reset();
            panels_[i] = std::move(decoded);
        }
        return panels_[i]->get();
    }
    return nullptr;
}

}  // namespace lumeokit
