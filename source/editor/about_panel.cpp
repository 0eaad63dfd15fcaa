/*
 * Paints the About panel back to front on a canvas in design units: a translucent layer over the
 * whole editor, the box, its lines of text, a separator, then the close button and the links. The
 * order matters, since a layer drawn later covers what is already there. Nothing is stored here;
 * the highlights are worked out from the scene's UI state on each call.
 */
#include "about_panel.h"

#include "control_model.h"
#include "product/product.h"
#include "overlay_close_button.h"
#include "overlay_text.h"

namespace lumeokit {

namespace {

// The top byte is the alpha: 0x75 is 117 of 255, so a little over half of the editor shows
// through, while the box at 0xEA lets less than a tenth through.
constexpr Argb kDimming = 0x75000000;
constexpr Argb kBoxFill = 0xEA1A2123;
constexpr Argb kBoxOutline = 0xFF5D6E6F;
constexpr Argb kTitleColour = 0xFFF4EBD6;
constexpr Argb kDimText = 0xFFC6D4CA;
constexpr Argb kSeparator = 0xFF4C5B5E;
constexpr Argb kButtonFill = 0xFF27363A;
constexpr Argb kHighlightOutline = 0xFF85DAE0;
constexpr Argb kLinkOutline = 0xFF415C60;
constexpr Argb kLinkText = 0xFFA9EBEF;

void drawLink(Canvas& canvas, const RectF& r, std::u16string_view label, bool highlighted) {
    canvas.drawRoundedBox(r, kButtonFill, highlighted ? kHighlightOutline : kLinkOutline, 4);
    canvas.drawText(label, r, 12.5f, kLinkText, true, TextAlign::kCentre);
}

}  // namespace

void drawAboutPanel(Canvas& canvas, const Scene& scene) {
    const UiState& ui = scene.ui;
    canvas.fillRect({0, 0, kDesignWidth, kDesignHeight}, kDimming);
    canvas.drawRoundedBox(kAboutBox, kBoxFill, kBoxOutline, 8);
    canvas.drawText(u"About " + fromAscii(product::kName), {39, 176, 253, 29}, 20, kTitleColour, true,
                    TextAlign::kNear);
    canvas.drawText(versionLine(product::kBuildName), {39, 208, 280, 20}, 12, kDimText, false, TextAlign::kNear);
    canvas.drawText(u"Independent reverb implementation", {39, 231, 280, 22}, 14, kTitleColour, false,
                    TextAlign::kNear);
    // The second notice line is empty in this release; its place is kept.
    canvas.drawText(u"", {39, 254, 280, 18}, 11.5f, kDimText, false, TextAlign::kNear);
    canvas.drawLine({40, 282}, {320, 282}, {kSeparator, 1});

    drawOverlayCloseButton(canvas, kAboutControlRects[0], overlayControlHighlighted(ui, kControlCloseAbout));
    // Panel rectangles count from the close button at 0, so a link's slot is its control index
    // minus kControlCloseAbout.
    for (ControlIndex i : {kControlWebsite, kControlPluginPage})
        drawLink(canvas, kAboutControlRects[i - kControlCloseAbout], controlName(ui, i),
                 overlayControlHighlighted(ui, i));
}

}  // namespace lumeokit
