// The close button the About and guide panels share, so both look and light up alike.
#pragma once

#include "canvas.h"
#include "ui_state.h"

namespace lumeokit {

// Under the pointer, or focused while the focus cues show.
bool overlayControlHighlighted(const UiState& ui, ControlIndex index);

// A cross, boxed while highlighted.
void drawOverlayCloseButton(Canvas& canvas, const RectF& r, bool highlighted);

}  // namespace lumeokit
