// The two embedded images and the checks they must pass before the editor may show them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "canvas.h"

namespace lumeokit {

inline constexpr int kBackgroundImageId = 49310;
inline constexpr int kKnobFaceImageId = 49311;

// Where the opaque disc of the knob-face image lies, in its pixels.
struct FaceDisc {
    int minX, maxX, minY, maxY;
    float centreX, centreY, radius;
};

struct Artwork {
    std::unique_ptr<Image> background;
    std::unique_ptr<Image> knobFace;
    FaceDisc face;
};

bool isUsableBackgroundSize(int width, int height);

// Finds the disc from the opaque pixels (alpha >= 128) of 32-bit ARGB rows. The centre is placed from
// the top and the width of the opaque area, so a shadow below the disc does not move it. Nothing for
// an image outside 32..4096 pixels a side or whose opaque area is not a disc at least 32 wide.
std::optional<FaceDisc> analyzeKnobFace(const uint8_t* pixels, int width, int height, int strideBytes);

// Puts the two decoded images together once both pass their checks; faceDiscOf finds the knob face's
// disc in the backend's own pixels. Nothing when either image is missing or unusable.
template <class DecodedImage, class FaceDiscOf>
std::unique_ptr<Artwork> assembleArtwork(std::unique_ptr<DecodedImage> background,
                                         std::unique_ptr<DecodedImage> knobFace, FaceDiscOf faceDiscOf) {
    if (!background || !knobFace || !isUsableBackgroundSize(background->width(), background->height()))
        return nullptr;
    const std::optional<FaceDisc> disc = faceDiscOf(*knobFace);
    if (!disc) return nullptr;
    auto artwork = std::make_unique<Artwork>();
    artwork->background = std::move(background);
    artwork->knobFace = std::move(knobFace);
    artwork->face = *disc;
    return artwork;
}

}  // namespace lumeokit
