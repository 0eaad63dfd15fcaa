/*
 * Measures the rectangles a host proposes, tests a size against the width limits and the design
 * aspect, and rewrites a rectangle to fit them. Width leads throughout: both the test and the
 * correction get the height from derivedHeight.
 */
#include "view_size.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "design.h"

namespace lumeokit {

namespace {

using Steinberg::int32;

// The two edges of an extent that starts at start, within the 32-bit range.
void place(int32& start, int32& end, int extent) {
    const int64_t last = std::numeric_limits<int32>::max();
    // Worked in 64 bits: with start 2147483600 and extent 360, the corner moves back to 2147483287
    // and the end lands exactly on 2147483647.
    const int64_t first = std::min<int64_t>(start, last - extent);
    start = static_cast<int32>(first);
    end = static_cast<int32>(first + extent);
}

}  // namespace

int64_t widthOf(const Steinberg::ViewRect& rect) { return int64_t{rect.right} - rect.left; }
int64_t heightOf(const Steinberg::ViewRect& rect) { return int64_t{rect.bottom} - rect.top; }

int derivedHeight(int width) { return static_cast<int>(std::lround(width * 510.0 / 360.0)); }

bool isAcceptedViewSize(int64_t width, int64_t height) {
    // The width limits come first, so the cast to int only sees a value that fits.
    return width >= kMinViewWidth && width <= kMaxViewWidth && height >= kMinViewHeight &&
           std::abs(height - derivedHeight(static_cast<int>(width))) <= 1;
}

void constrainViewRect(Steinberg::ViewRect& rect) {
    // An inverted rectangle has a negative width and is clamped up to the minimum.
    const int width = static_cast<int>(std::clamp<int64_t>(widthOf(rect), kMinViewWidth, kMaxViewWidth));
    place(rect.left, rect.right, width);
    place(rect.top, rect.bottom, derivedHeight(width));
}

bool contentScaleRect(float factor, Steinberg::ViewRect& rect) {
    if (!std::isfinite(factor) || factor < kMinContentScale || factor > kMaxContentScale) return false;
    rect = Steinberg::ViewRect(0, 0, static_cast<Steinberg::int32>(std::lroundf(kDesignWidth * factor)),
                               static_cast<Steinberg::int32>(std::lroundf(kDesignHeight * factor)));
    return true;
}

}  // namespace lumeokit
