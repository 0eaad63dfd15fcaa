// The bytes of the embedded PNG images; each ends where its _end symbol begins.
#pragma once

#include <cstddef>
#include <span>

extern "C" {
extern const unsigned char lumeo_background_png[], lumeo_background_png_end[];
extern const unsigned char lumeo_knob_png[], lumeo_knob_png_end[];
extern const unsigned char lumeo_panel_1x_png[], lumeo_panel_1x_png_end[];
extern const unsigned char lumeo_panel_1_25x_png[], lumeo_panel_1_25x_png_end[];
extern const unsigned char lumeo_panel_1_5x_png[], lumeo_panel_1_5x_png_end[];
extern const unsigned char lumeo_panel_2x_png[], lumeo_panel_2x_png_end[];
}

namespace lumeokit::x11 {

// The image of a resource id as Windows numbers them; empty for any other id.
std::span<const unsigned char> embeddedImage(int imageId);

}  // namespace lumeokit::x11
