// Which view sizes the editor accepts: the design aspect within a pixel, between two widths.
#pragma once

#include <cstdint>

#include "pluginterfaces/gui/iplugview.h"

namespace lumeokit {

inline constexpr int kMinViewWidth = 168;
inline constexpr int kMaxViewWidth = 2688;
inline constexpr int kMinViewHeight = 244;
inline constexpr float kMinContentScale = 0.5f;
inline constexpr float kMaxContentScale = 8.0f;

// A host's rectangle may span the whole 32-bit range, so its extent is measured in 64 bits.
int64_t widthOf(const Steinberg::ViewRect& rect);
int64_t heightOf(const Steinberg::ViewRect& rect);

// The height that keeps the design aspect for a width, rounded half away from zero.
int derivedHeight(int width);

bool isAcceptedViewSize(int64_t width, int64_t height);

// Keeps the top-left corner; clamps the width and derives the height from it. An edge that would
// end beyond the 32-bit range instead keeps the size and moves the corner back.
void constrainViewRect(Steinberg::ViewRect& rect);

// The rectangle a content scale factor asks for; false for a factor outside [0.5, 8] or not finite.
bool contentScaleRect(float factor, Steinberg::ViewRect& rect);

}  // namespace lumeokit
