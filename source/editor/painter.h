// Draws the editor: a static layer (artwork, knob faces and scales, labels, value boxes) rebuilt only
// when the view size changes, and a dynamic pass (pointers, values, header, focus ring) every frame.
#pragma once

#include <memory>

#include "artwork.h"
#include "canvas.h"
#include "plugin/editor_model.h"
#include "ui_state.h"

namespace lumeokit {

// What one frame shows besides the cached layer.
struct Scene {
    const UiState& ui;
    EditorModel& model;
    Artwork* artwork;  // null while not loaded: background and knob faces are skipped
    bool keyboardFocus;      // the editor window exists and has the keyboard focus
};

// The two ends of a knob's value pointer.
struct PointerStroke {
    PointF inner;
    PointF outer;
    bool operator==(const PointerStroke&) const = default;
};

// Angle in degrees, 0 straight up and clockwise positive: -135 at 0, 135 at 1, 0 for NaN.
double pointerAngleDegrees(double normalized);
PointerStroke pointerStroke(PointF centre, float radius, double normalized);

// A 1.25 wide cubic Bezier in an opaque colour: any alpha in rgb is replaced by 0xFF.
void drawCurve(Canvas& canvas, PointF p0, PointF p1, PointF p2, PointF p3, Argb rgb);
void drawKnobScale(Canvas& canvas, PointF centre, float radius, bool large);
void drawKnobFace(Canvas& canvas, const Originals* artwork, PointF centre, float radius);
void drawPointer(Canvas& canvas, PointF centre, float radius, double normalized);
// A view of a size with a scaled panel copies it; any other size draws the background and the knob
// faces from the originals.
void drawStaticLayer(Canvas& canvas, Artwork* artwork, int width, int height);
void drawHeader(Canvas& canvas, const Scene& scene);
void drawFocusRing(Canvas& canvas, const Scene& scene);

class Painter {
public:
    // Composes a width x height frame off screen and shows it with one unscaled copy.
    void paint(PaintDevice& device, int width, int height, const Scene& scene);
    // Both layers are rebuilt by the next paint.
    void dropLayers();

private:
    static bool hasSize(const std::unique_ptr<Layer>& layer, int width, int height);

    std::unique_ptr<Layer> frameBitmap_;
    std::unique_ptr<Layer> staticLayer_;
};

}  // namespace lumeokit
