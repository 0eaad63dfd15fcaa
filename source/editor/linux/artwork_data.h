// The bytes of the embedded PNG images; each ends where its _end symbol begins.
#pragma once

#include <cstddef>
#include <span>

extern "C" {
extern const unsigned char lumeo_background_png[], lumeo_background_png_end[];
extern const unsigned char lumeo_knob_png[], lumeo_knob_png_end[];
}

namespace lumeokit::x11 {

inline std::span<const unsigned char> embeddedBackground() {
    return {lumeo_background_png, lumeo_background_png_end};
}
inline std::span<const unsigned char> embeddedKnobFace() { return {lumeo_knob_png, lumeo_knob_png_end}; }

}  // namespace lumeokit::x11
