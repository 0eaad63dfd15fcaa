#include "view_size.h"

#include <algorithm>
#include <cmath>

#include "design.h"

namespace lumeokit {

int derivedHeight(int width) { return static_cast<int>(std::lround(width * 510.0 / 360.0)); }

bool isAcceptedViewSize(int width, int height) {
    return width >= kMinViewWidth && width <= kMaxViewWidth && height >= kMinViewHeight &&
           std::abs(height - derivedHeight(width)) <= 1;
}

void constrainViewRect(Steinberg::ViewRect& rect) {
    const int width = std::clamp(rect.getWidth(), kMinViewWidth, kMaxViewWidth);
    rect.right = rect.left + width;
    rect.bottom = rect.top + derivedHeight(width);
}

bool contentScaleRect(float factor, Steinberg::ViewRect& rect) {
    if (!std::isfinite(factor) || factor < kMinContentScale || factor > kMaxContentScale) return false;
    rect = Steinberg::ViewRect(0, 0, static_cast<Steinberg::int32>(std::lroundf(kDesignWidth * factor)),
                               static_cast<Steinberg::int32>(std::lroundf(kDesignHeight * factor)));
    return true;
}

}  // namespace lumeokit
