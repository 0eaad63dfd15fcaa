// The module's PNG images, linked in as read-only data (Windows keeps them as resources).
#include "artwork_data.h"

#include "editor/artwork.h"

#define LUMEO_EMBED(symbol, file)                                                                       \
    __asm__(".section .rodata\n.balign 16\n.global " #symbol "\n.hidden " #symbol "\n" #symbol ":\n"    \
            ".incbin \"" LUMEO_RESOURCE_DIR "/" file "\"\n.global " #symbol "_end\n.hidden " #symbol        \
            "_end\n" #symbol "_end:\n.previous\n")

LUMEO_EMBED(lumeo_background_png, "background.png");
LUMEO_EMBED(lumeo_knob_png, "knob.png");
LUMEO_EMBED(lumeo_panel_1x_png, "panel-360x510.png");
LUMEO_EMBED(lumeo_panel_1_25x_png, "panel-450x638.png");
LUMEO_EMBED(lumeo_panel_1_5x_png, "panel-540x765.png");
LUMEO_EMBED(lumeo_panel_2x_png, "panel-720x1020.png");

namespace lumeokit::x11 {

std::span<const unsigned char> embeddedImage(int imageId) {
    struct Embedded {
        int id;
        const unsigned char *begin, *end;
    };
    // The panel ids are taken from kScaledPanels by position, so its first four entries must stay
    // in the order 1x, 1.25x, 1.5x, 2x.
    static constexpr Embedded kImages[] = {
        {kBackgroundImageId, lumeo_background_png, lumeo_background_png_end},
        {kKnobFaceImageId, lumeo_knob_png, lumeo_knob_png_end},
        {kScaledPanels[0].imageId, lumeo_panel_1x_png, lumeo_panel_1x_png_end},
        {kScaledPanels[1].imageId, lumeo_panel_1_25x_png, lumeo_panel_1_25x_png_end},
        {kScaledPanels[2].imageId, lumeo_panel_1_5x_png, lumeo_panel_1_5x_png_end},
        {kScaledPanels[3].imageId, lumeo_panel_2x_png, lumeo_panel_2x_png_end},
    };
    for (const Embedded& image : kImages)
        if (image.id == imageId) return {image.begin, image.end};
    // An unknown id gives an empty span, which the artwork loader's decode turns into null.
    return {};
}

}  // namespace lumeokit::x11
