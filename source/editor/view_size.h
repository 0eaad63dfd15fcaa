// Which view sizes the editor accepts: the design aspect within a pixel, between two widths.
#pragma once

#include "pluginterfaces/gui/iplugview.h"

namespace lumeokit {

inline constexpr int kMinViewWidth = 168;
inline constexpr int kMaxViewWidth = 2688;
inline constexpr int kMinViewHeight = 244;
inline constexpr float kMinContentScale = 0.5f;
inline constexpr float kMaxContentScale = 8.0f;

// The height that keeps the design aspect for a width, rounded half away from zero.
int derivedHeight(int width);

bool isAcceptedViewSize(int width, int height);

// Keeps the top-left corner; clamps the width and derives the height from it.
void constrainViewRect(Steinberg::ViewRect& rect);

// The rectangle a content scale factor asks for; false for a factor outside [0.5, 8] or not finite.
bool contentScaleRect(float factor, Steinberg::ViewRect& rect);

}  // namespace lumeokit
