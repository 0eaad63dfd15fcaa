/*
 * Decides when an overlay control lights up and draws the close cross, with its box underneath
 * while lit.
 */
#include "overlay_close_button.h"

namespace lumeokit {

namespace {

constexpr Argb kCross = 0xFFF4EBD6;
constexpr Argb kButtonFill = 0xFF27363A;
constexpr Argb kHighlightOutline = 0xFF85DAE0;

}  // namespace

bool overlayControlHighlighted(const UiState& ui, ControlIndex index) {
    return ui.hoverIndex == index || (ui.focusCuesVisible && ui.focusIndex == index);
}

void drawOverlayCloseButton(Canvas& canvas, const RectF& r, bool highlighted) {
    if (highlighted) canvas.drawRoundedBox(r, kButtonFill, kHighlightOutline, 4);
    const Pen pen{kCross, 1.4f};
    // The strokes run from 8 to 17 on both axes, which centres the cross only in a box 25 units
    // square.
    canvas.drawLine({r.x + 8, r.y + 8}, {r.x + 17, r.y + 17}, pen);
    canvas.drawLine({r.x + 17, r.y + 8}, {r.x + 8, r.y + 17}, pen);
}

}  // namespace lumeokit
