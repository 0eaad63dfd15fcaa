// The 360 x 510 design canvas every piece of editor geometry is written on, and its basic types.
#pragma once

#include <cstdint>

namespace lumeokit {

inline constexpr float kDesignWidth = 360.0f;
inline constexpr float kDesignHeight = 510.0f;

// 0xAARRGGBB.
using Argb = uint32_t;

struct PointF {
    float x = 0.0f;
    float y = 0.0f;
    bool operator==(const PointF&) const = default;
};

// Left, top, width, height; contains left <= x < left + width and top <= y < top + height.
struct RectF {
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;
    bool contains(float px, float py) const { return px >= x && px < x + w && py >= y && py < y + h; }
    bool operator==(const RectF&) const = default;
};

// A client pixel of a view of width x height pixels as a design point; the axes scale independently.
inline PointF designPoint(float px, float py, int width, int height) {
    return {px / (static_cast<float>(width) / kDesignWidth), py / (static_cast<float>(height) / kDesignHeight)};
}

}  // namespace lumeokit
