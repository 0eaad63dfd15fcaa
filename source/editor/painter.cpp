/*
 * Composes a frame in two layers that Painter keeps between calls. paint redraws the static layer
 * through drawStaticLayer when its size no longer fits, copies it into the frame bitmap, draws
 * pointers, value texts, header, focus ring and at most one overlay over it, and presents the
 * result. Coordinates are design units once useDesignSpace has been called, so the drawing
 * functions carry fixed numbers whatever the view size. The state shown comes in through Scene;
 * only the two layers persist here.
 */
#include "painter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "about_panel.h"
#include "control_model.h"
#include "guide_panel.h"
#include "help_menu.h"

namespace lumeokit {

namespace {

constexpr Argb kPanelColour = 0xFF162228;
constexpr Argb kLabelColour = 0xFFEBEEF0;
constexpr Argb kValueTextColour = 0xFFF2F4F6;
constexpr Argb kValueBoxFill = 0xFF020304;
constexpr Argb kValueBoxOutline = 0xFFAAB1B6;
constexpr Argb kHeaderColour = 0xFF24292A;
constexpr Argb kCyan = 0xFF04D7E4;
constexpr Argb kAmber = 0xFFFFC04B;
constexpr Argb kMagenta = 0xFFEF3299;
constexpr Argb kDividerColour = 0xFF596160;
constexpr Argb kGlyphEnabled = 0xFFD5DFDD;
constexpr Argb kGlyphDisabled = 0xFF64706F;
constexpr Argb kButtonHighlight = 0xFF394546;
constexpr Argb kFocusRingColour = 0xFFB4C8D2;
constexpr Argb kPointerColour = 0xFFF5F7F8;
constexpr Argb kPointerShadow = 0x6E000000;

// Left edges of Undo, Redo and Help, 32 apart. The glyphs are 14 wide from left + 7 and the
// highlight 26 wide from left + 1, so both centre on left + 14.
constexpr float kButtonLefts[3] = {260, 292, 324};

double radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

// Here 0 degrees points right and, as y grows downwards, angles run clockwise: 135 is lower left
// and 270 straight up. pointerAngleDegrees counts from straight up instead, so its -135 is the 135
// used here.
PointF onCircle(PointF centre, double degrees, float radius) {
    const double a = radians(degrees);
    return {centre.x + static_cast<float>(std::cos(a)) * radius, centre.y + static_cast<float>(std::sin(a)) * radius};
}

void drawLabel(Canvas& canvas, std::u16string_view text, RectF rect, float size) {
    canvas.drawText(text, rect, size, kLabelColour, false, TextAlign::kCentre);
}

// The maker's mark: a rising and a falling stroke pair and a six-stroke wave.
void drawLogoMark(Canvas& canvas) {
    const Pen cyan{kCyan, 1.8f}, amber{kAmber, 1.8f}, magenta{kMagenta, 1.8f};
    canvas.drawLine({15, 21.5f}, {20, 10.5f}, cyan);
    canvas.drawLine({20, 10.5f}, {25, 21.5f}, cyan);
    canvas.drawLine({28, 10.5f}, {33, 21.5f}, amber);
    canvas.drawLine({33, 21.5f}, {38, 10.5f}, amber);
    static constexpr PointF kWave[7] = {{41, 16}, {43, 12.5f}, {45.2f, 19.5f}, {47.5f, 10.5f},
                                        {49.8f, 21.5f}, {52, 13}, {54, 16}};
    for (int i = 0; i < 6; ++i) canvas.drawLine(kWave[i], kWave[i + 1], magenta);
}

// The curved-arrow glyph; mirrored turns it from Undo into Redo.
void drawHistoryGlyph(Canvas& canvas, float left, bool mirrored, Argb colour) {
    const float o = left + 7;
    // Mirroring flips d about the middle of the 14 wide glyph: the arrow tip at d = 0 moves to 14,
    // while y stays.
    auto at = [&](float d, float y) { return PointF{o + (mirrored ? 14 - d : d), y}; };
    const Pen pen{colour, 1.25f};
    canvas.drawLine(at(4.34f, 9), at(0, 13.2f), pen);
    canvas.drawLine(at(0, 13.2f), at(4.34f, 17.12f), pen);
    canvas.drawLine(at(0, 13.2f), at(8.4f, 13.2f), pen);
    drawCurve(canvas, at(8.4f, 13.2f), at(11.76f, 13.2f), at(14, 15.3f), at(14, 17.96f), colour);
    drawCurve(canvas, at(14, 17.96f), at(14, 20.9f), at(11.62f, 23), at(8.54f, 23), colour);
}

void drawHelpGlyph(Canvas& canvas, Argb colour) {
    const RectF box{331, 9, 14, 14};
    canvas.drawEllipse(box, {colour, 1.25f});
    canvas.drawText(u"?", box, 10, colour, true, TextAlign::kCentre);
}

}  // namespace

void drawCurve(Canvas& canvas, PointF p0, PointF p1, PointF p2, PointF p3, Argb rgb) {
    canvas.drawBezier(p0, p1, p2, p3, {rgb | 0xFF000000u, 1.25f});
}

double pointerAngleDegrees(double normalized) {
    // Infinities count as the middle too, not as an end of the range. Finite values are clamped to
    // 0..1 first: 0.25 gives 67.5 - 135 = -67.5 degrees, and 1.2 gives 135.
    const double v = std::isfinite(normalized) ? normalized : 0.5;
    return v < 0 ? -135.0 : std::min(v, 1.0) * 270.0 - 135.0;
}

PointerStroke pointerStroke(PointF centre, float radius, double normalized) {
    const double theta = radians(pointerAngleDegrees(normalized));
    // Sine for x and negated cosine for y put 0 degrees straight up. With radius 100 and value 0.5
    // the stroke runs from 35 to 93.5 above the centre, staying inside the face.
    const float dx = static_cast<float>(std::sin(theta)) * radius;
    const float dy = -static_cast<float>(std::cos(theta)) * radius;
    return {{centre.x + 0.35f * dx, centre.y + 0.35f * dy}, {centre.x + 0.935f * dx, centre.y + 0.935f * dy}};
}

void drawKnobScale(Canvas& canvas, PointF centre, float radius, bool large) {
    canvas.drawArc({centre.x - radius, centre.y - radius, 2 * radius, 2 * radius}, 135, 270,
                   {kLabelColour, large ? 1.5f : 1.4f});
    const Pen tickPen{kLabelColour, large ? 2.0f : 1.8f};
    // Nine ticks span the arc: 8 steps of 33.75 make 270 degrees. Even ticks are the longer ones,
    // and tick 4 lands on 270, straight up, where the pointer stands at 0.5. Each starts 1 inside
    // the radius so that it overlaps the arc.
    for (int i = 0; i <= 8; ++i) {
        const double angle = 135.0 + 33.75 * i;
        const float length = i % 2 == 0 ? 9.0f : 6.0f;
        canvas.drawLine(onCircle(centre, angle, radius - 1), onCircle(centre, angle, radius + length), tickPen);
    }
}

void drawKnobFace(Canvas& canvas, const Originals* artwork, PointF centre, float radius) {
    // The artwork is null when a scaled panel already holds the faces, so callers need no test of
    // their own. The radius test keeps a zero or non-finite scale from the canvas.
    if (!artwork || !artwork->knobFace || !std::isfinite(radius) || radius <= 0) return;
    const Image& face = *artwork->knobFace;
    canvas.save();
    canvas.translate(centre.x, centre.y);
    // Read from the last transform to the first: the face's centre in the image moves to the
    // origin, is scaled so that its radius becomes the wanted one, and lands on the knob's centre.
    // A face of radius 200 drawn at radius 50 gets s = 0.25.
    const float s = radius / artwork->face.radius;
    canvas.scale(s, s);
    canvas.translate(-artwork->face.centreX, -artwork->face.centreY);
    canvas.drawImage(face, {0, 0, static_cast<float>(face.width()), static_cast<float>(face.height())}, true);
    canvas.restore();
}

void drawPointer(Canvas& canvas, PointF centre, float radius, double normalized) {
    const PointerStroke stroke = pointerStroke(centre, radius, normalized);
    const PointF shift{0.45f, 0.55f};
    // The shadow goes first, slightly wider and shifted right and down, so the pointer covers all
    // but its edge. At radius 50 the widths are 3.8 and 3.3.
    canvas.drawLine({stroke.inner.x + shift.x, stroke.inner.y + shift.y},
                    {stroke.outer.x + shift.x, stroke.outer.y + shift.y}, {kPointerShadow, 0.076f * radius});
    canvas.drawLine(stroke.inner, stroke.outer, {kPointerColour, 0.066f * radius});
}

void drawStaticLayer(Canvas& canvas, Artwork* artwork, int width, int height) {
    const Image* panel = artwork ? artwork->panel(width, height) : nullptr;
    if (panel)
        canvas.copyImage(*panel);
    else
        canvas.clear(kPanelColour);
    canvas.useDesignSpace(width, height);
    // The panel holds the background and the faces already.
    const Originals* originals = artwork && !panel ? artwork->originals() : nullptr;
    if (originals) {
        // A scaling library may sample the image's first row from just outside it and leave that row
        // undrawn (GDI+ does so under Wine), so the image starts one view pixel higher, under the
        // header, and every row below the header is sampled from inside it.
        const float pixel = kDesignHeight / static_cast<float>(height);
        // One view pixel in design units: at twice the design height it is 0.5. Top and height
        // change by the same amount, so the bottom edge stays where kArtworkRect has it.
        const RectF area{kArtworkRect.x, kArtworkRect.y - pixel, kArtworkRect.w, kArtworkRect.h + pixel};
        canvas.drawImage(*originals->background, area, false);
    }

    const KnobGeometry& decay = kKnobs[kControlDecay];
    drawKnobScale(canvas, decay.centre, decay.scaleRadius, decay.largeScale);
    // After a panel copy originals is null and this draws nothing, while scales, labels and boxes
    // are drawn in both cases.
    drawKnobFace(canvas, originals, decay.centre, decay.faceRadius);
    drawLabel(canvas, u"0.5", {79, 263, 38, 22}, 18);
    drawLabel(canvas, u"12", {244, 263, 38, 22}, 18);
    drawLabel(canvas, u"DECAY", {125, 288, 110, 20}, 17.5f);

    // Only the empty boxes belong to this layer; paint writes the current values into them on each
    // frame.
    canvas.drawRoundedBox(kKnobs[kControlDecay].valueBox, kValueBoxFill, kValueBoxOutline, 11.5f);
    canvas.drawRoundedBox(kKnobs[kControlMix].valueBox, kValueBoxFill, kValueBoxOutline, 11);
    canvas.drawRoundedBox(kKnobs[kControlLowCut].valueBox, kValueBoxFill, kValueBoxOutline, 11);

    for (ControlIndex i : {kControlMix, kControlLowCut}) {
        drawKnobScale(canvas, kKnobs[i].centre, kKnobs[i].scaleRadius, kKnobs[i].largeScale);
        drawKnobFace(canvas, originals, kKnobs[i].centre, kKnobs[i].faceRadius);
    }
    drawLabel(canvas, u"0", {43, 402, 30, 20}, 15.5f);
    drawLabel(canvas, u"100", {135, 402, 42, 20}, 15.5f);
    drawLabel(canvas, u"MIX", {68, 424, 72, 22}, 17);
    drawLabel(canvas, u"LOW CUT", {198, 424, 116, 22}, 17);
}

// Drawn on every frame rather than cached, because undo availability, hover and the open menu
// change without a change of size.
void drawHeader(Canvas& canvas, const Scene& scene) {
    canvas.fillRect(kHeaderRect, kHeaderColour);
    canvas.fillGradient({0, 32, 360, 2}, {kCyan, kAmber, kMagenta});
    drawLogoMark(canvas);
    canvas.drawLine({62, 8}, {62, 24}, {kDividerColour, 1});

    const UiState& ui = scene.ui;
    // An open About or guide panel dims Undo and Redo whatever the history holds. Help stays
    // enabled, and the open menu does not count as modal here.
    const bool modal = ui.aboutOpen || ui.guideOpen;
    const bool enabled[3] = {!modal && scene.model.canUndo(), !modal && scene.model.canRedo(), true};
    // Help stays lit while its menu is open, wherever the pointer is. The loop below boxes a
    // button only if it is enabled as well, so a dimmed Undo does not react to hover.
    const bool highlighted[3] = {ui.hoverIndex == kControlUndo, ui.hoverIndex == kControlRedo,
                                 ui.hoverIndex == kControlHelp || ui.menuOpen};
    for (int b = 0; b < 3; ++b) {
        const float left = kButtonLefts[b];
        const Argb glyph = enabled[b] ? kGlyphEnabled : kGlyphDisabled;
        if (enabled[b] && highlighted[b]) canvas.fillRoundedBox({left + 1, 4, 26, 24}, kButtonHighlight, 4);
        if (b < 2)
            drawHistoryGlyph(canvas, left, b == 1, glyph);
        else
            drawHelpGlyph(canvas, glyph);
    }
}

void drawFocusRing(Canvas& canvas, const Scene& scene) {
    const ControlIndex f = scene.ui.focusIndex;
    // The range test must precede the table lookups below: focusIndex may be kNoControl, which is
    // -1, or an index past the main controls, and neither gets a ring here.
    if (!scene.ui.focusCuesVisible || f < 0 || f >= kMainControlCount || !scene.keyboardFocus) return;
    const Pen pen{kFocusRingColour, 1.1f, true};
    // Knobs take the first indexes and get a circle; the remaining main controls get a rectangle,
    // inset by 1 on each side to lie within their area.
    if (f < kKnobCount) {
        const KnobGeometry& k = kKnobs[f];
        const float r = k.focusRingRadius;
        canvas.drawEllipse({k.centre.x - r, k.centre.y - r, 2 * r, 2 * r}, pen);
    } else {
        const RectF& b = kMainControlRects[f];
        canvas.drawRectangle({b.x + 1, b.y + 1, b.w - 2, b.h - 2}, pen);
    }
}

bool Painter::hasSize(const std::unique_ptr<Layer>& layer, int width, int height) {
    // An empty pointer never fits, so the first paint and the one after dropLayers create their
    // layers through the same test as a resize.
    return layer && layer->width() == width && layer->height() == height;
}

void Painter::paint(PaintDevice& device, int width, int height, const Scene& scene) {
    if (width <= 0 || height <= 0) return;
    if (!hasSize(frameBitmap_, width, height)) frameBitmap_ = device.createLayer(width, height);
    // Size is the only thing compared. Artwork that arrives or changes at an unchanged size
    // therefore shows only after dropLayers.
    if (!hasSize(staticLayer_, width, height)) {
        staticLayer_ = device.createLayer(width, height);
        if (auto canvas = staticLayer_->open()) drawStaticLayer(*canvas, scene.artwork, width, height);
    }

    if (auto canvas = frameBitmap_->open()) {
        // The bitmap is reused and still holds the previous frame. Copying a layer of the same
        // size replaces it, so this must come before anything else is drawn.
        canvas->copyLayer(*staticLayer_);
        canvas->useDesignSpace(width, height);
        // Each value is read once per frame, so a knob's pointer and its text agree even if the
        // parameter moves meanwhile.
        double values[kKnobCount];
        for (int i = 0; i < kKnobCount; ++i) {
            values[i] = scene.model.getNormalized(kControlToParam[i]);
            drawPointer(*canvas, kKnobs[i].centre, kKnobs[i].faceRadius, values[i]);
        }
        for (int i = 0; i < kKnobCount; ++i)
            canvas->drawText(controlValueText(i, values[i]), kKnobs[i].valueBox, kKnobs[i].valueTextSize,
                             kValueTextColour, false, TextAlign::kCentre);
        drawHeader(*canvas, scene);
        drawFocusRing(*canvas, scene);
        // Overlays come last to lie above the header and focus ring. Should several flags be set,
        // the menu wins over About, and About over the guide.
        if (scene.ui.menuOpen)
            drawHelpMenu(*canvas, scene);
        else if (scene.ui.aboutOpen)
            drawAboutPanel(*canvas, scene);
        else if (scene.ui.guideOpen)
            drawGuidePanel(*canvas, scene);
    }
    // The canvas lives only inside the block above, so drawing has ended before the bitmap is
    // shown.
    device.present(*frameBitmap_);
}

void Painter::dropLayers() {
    frameBitmap_.reset();
    staticLayer_.reset();
}

}  // namespace lumeokit
