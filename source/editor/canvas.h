// The drawing primitives the editor paints with, and the off-screen layers they draw into.
// Coordinates are design units once useDesignSpace has set the world transform.
#pragma once

#include <memory>
#include <string_view>

#include "design.h"

namespace lumeokit {

enum class TextAlign { kNear, kCentre, kFar };

struct Pen {
    Argb colour;
    float width;
    bool dotted = false;
};

// A decoded image owned by the drawing backend.
class Image {
public:
    virtual ~Image() = default;
    virtual int width() const = 0;
    virtual int height() const = 0;
};

class Layer;

class Canvas {
public:
    virtual ~Canvas() = default;

    virtual void clear(Argb colour) = 0;
    // Replaces every pixel with the layer's, unscaled, at the origin.
    virtual void copyLayer(const Layer& layer) = 0;
    // Replaces every pixel the image covers with its own, unscaled, at the origin.
    virtual void copyImage(const Image& image) = 0;
    // Antialiased shapes, half-pixel offset, grid-fitted antialiased text, and a world transform that
    // maps the design canvas onto width x height pixels.
    virtual void useDesignSpace(int width, int height) = 0;

    virtual void save() = 0;
    virtual void restore() = 0;
    // Each prepended to the world transform.
    virtual void translate(float dx, float dy) = 0;
    virtual void scale(float sx, float sy) = 0;

    virtual void fillRect(const RectF& rect, Argb colour) = 0;
    // A horizontal gradient through three colours at 0, 0.5 and 1, tiled.
    virtual void fillGradient(const RectF& rect, const Argb (&colours)[3]) = 0;
    // Lines and curves have rounded caps.
    virtual void drawLine(PointF from, PointF to, const Pen& pen) = 0;
    virtual void drawBezier(PointF p0, PointF p1, PointF p2, PointF p3, const Pen& pen) = 0;
    // Degrees clockwise from the positive x axis (y points down).
    virtual void drawArc(const RectF& bounds, float startDegrees, float sweepDegrees, const Pen& pen) = 0;
    virtual void drawEllipse(const RectF& bounds, const Pen& pen) = 0;
    virtual void drawRectangle(const RectF& rect, const Pen& pen) = 0;
    // A box with corner arcs of the radius: filled, then outlined with a 0.8 pen (even a transparent one).
    virtual void drawRoundedBox(const RectF& rect, Argb fill, Argb outline, float radius) = 0;
    virtual void fillRoundedBox(const RectF& rect, Argb fill, float radius) = 0;
    // "Segoe UI" at size pixels (design units), one line, vertically centred, cut at the rectangle.
    virtual void drawText(std::u16string_view text, const RectF& rect, float size, Argb colour, bool bold,
                          TextAlign align) = 0;
    // High-quality bicubic scaling; highQualityCompositing also blends with gamma-correct quality.
    virtual void drawImage(const Image& image, const RectF& dest, bool highQualityCompositing) = 0;
};

// An off-screen 32-bit premultiplied bitmap; a layer whose creation failed reports 0 x 0.
class Layer {
public:
    virtual ~Layer() = default;
    virtual int width() const = 0;
    virtual int height() const = 0;
    // Null for a layer whose creation failed.
    virtual std::unique_ptr<Canvas> open() = 0;
};

// Where a frame is shown: makes layers and puts a finished one on screen unscaled.
class PaintDevice {
public:
    virtual ~PaintDevice() = default;
    virtual std::unique_ptr<Layer> createLayer(int width, int height) = 0;
    virtual void present(const Layer& frame) = 0;
};

}  // namespace lumeokit
