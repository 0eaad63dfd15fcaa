// The embedded images, the checks they must pass before the editor may show them, and their
// decoding on first use, each at most once.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "canvas.h"

namespace lumeokit {

inline constexpr int kBackgroundImageId = 49310;
inline constexpr int kKnobFaceImageId = 49311;

// The background with the three knob faces on it, at the view sizes of the content scales 1, 1.25,
// 1.5 and 2: scaled once when the artwork is made (tools/artwork/scale_panels.py), so that a view of
// one of these sizes decodes one small opaque image and copies it, and never touches the large ones.
struct ScaledPanel {
    int width, height, imageId;
};
inline constexpr ScaledPanel kScaledPanels[] = {
    {360, 510, 49312}, {450, 638, 49313}, {540, 765, 49314}, {720, 1020, 49315}};

// Where the opaque disc of the knob-face image lies, in its pixels.
struct FaceDisc {
    int minX, maxX, minY, maxY;
    float centreX, centreY, radius;
};

bool isUsableBackgroundSize(int width, int height);

// Finds the disc from the opaque pixels (alpha >= 128) of 32-bit ARGB rows. The centre is placed from
// the top and the width of the opaque area, so a shadow below the disc does not move it. Nothing for
// an image outside 32..4096 pixels a side or whose opaque area is not a disc at least 32 wide.
std::optional<FaceDisc> analyzeKnobFace(const uint8_t* pixels, int width, int height, int strideBytes);

// The two full-size images, from which views of any other size are drawn.
struct Originals {
    std::unique_ptr<Image> background;
    std::unique_ptr<Image> knobFace;
    FaceDisc face;
};

// Decodes the module's embedded images in the drawing backend's own form.
class ArtworkSource {
public:
    virtual ~ArtworkSource() = default;
    // Null when the image is missing or does not decode.
    virtual std::unique_ptr<Image> decode(int imageId) = 0;
    // The disc of a decoded knob face, found in the backend's own pixels.
    virtual std::optional<FaceDisc> findFaceDisc(const Image& knobFace) = 0;
};

// What an editor draws its images from while it is attached. Each image is decoded the first time it
// is needed and kept; one that fails is not tried again.
class Artwork {
public:
    explicit Artwork(std::unique_ptr<ArtworkSource> source) : source_(std::move(source)) {}

    // Both full-size images once they pass their checks; null when either is missing or unusable.
    const Originals* originals();
    // The panel scaled for a view of exactly this size; null for other sizes or a panel that fails to
    // decode.
    const Image* panel(int width, int height);

private:
    std::unique_ptr<ArtworkSource> source_;
    std::optional<std::unique_ptr<Originals>> originals_;
    std::optional<std::unique_ptr<Image>> panels_[std::size(kScaledPanels)];
};

}  // namespace lumeokit
