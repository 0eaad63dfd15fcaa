// The drawing primitives on Cairo, with text laid out by Pango: layers are 32-bit premultiplied
// image surfaces, images are decoded image surfaces, and frames go to the window as pixel rows.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <functional>

#include "editor/canvas.h"

namespace lumeokit::x11 {

// "Segoe UI" is a Windows font; this one is installed on Linux and close to it in width and height.
inline constexpr const char* kTextFontFamily = "Liberation Sans";

class CairoImage : public Image {
public:
    // Takes over the surface.
    explicit CairoImage(cairo_surface_t* surface) : surface_(surface) {}
    ~CairoImage() override { cairo_surface_destroy(surface_); }
    int width() const override { return cairo_image_surface_get_width(surface_); }
    int height() const override { return cairo_image_surface_get_height(surface_); }
    cairo_surface_t* surface() const { return surface_; }

private:
    cairo_surface_t* surface_;
};

class CairoLayer : public Layer {
public:
    CairoLayer(int width, int height);
    ~CairoLayer() override;
    int width() const override { return surface_ ? width_ : 0; }
    int height() const override { return surface_ ? height_ : 0; }
    std::unique_ptr<Canvas> open() override;
    cairo_surface_t* surface() const { return surface_; }

private:
    cairo_surface_t* surface_ = nullptr;
    int width_, height_;
};

class CairoCanvas : public Canvas {
public:
    // Takes over the context.
    explicit CairoCanvas(cairo_t* context) : cr_(context) {}
    ~CairoCanvas() override { cairo_destroy(cr_); }

    void clear(Argb colour) override;
    void copyLayer(const Layer& layer) override;
    void copyImage(const Image& image) override;
    void useDesignSpace(int width, int height) override;
    void save() override;
    void restore() override;
    void translate(float dx, float dy) override;
    void scale(float sx, float sy) override;
    void fillRect(const RectF& rect, Argb colour) override;
    void fillGradient(const RectF& rect, const Argb (&colours)[3]) override;
    void drawLine(PointF from, PointF to, const Pen& pen) override;
    void drawBezier(PointF p0, PointF p1, PointF p2, PointF p3, const Pen& pen) override;
    void drawArc(const RectF& bounds, float startDegrees, float sweepDegrees, const Pen& pen) override;
    void drawEllipse(const RectF& bounds, const Pen& pen) override;
    void drawRectangle(const RectF& rect, const Pen& pen) override;
    void drawRoundedBox(const RectF& rect, Argb fill, Argb outline, float radius) override;
    void fillRoundedBox(const RectF& rect, Argb fill, float radius) override;
    void drawText(std::u16string_view text, const RectF& rect, float size, Argb colour, bool bold,
                  TextAlign align) override;
    void drawImage(const Image& image, const RectF& dest, bool highQualityCompositing) override;

private:
    void stroke(const Pen& pen, cairo_line_cap_t cap);

    cairo_t* cr_;
    int depth_ = 0;  // saves not yet restored
};

// Hands finished frames to the window as rows of 32-bit pixels.
class CairoDevice : public PaintDevice {
public:
    using Show = std::function<void(const uint8_t* pixels, int stride, int width, int height)>;
    explicit CairoDevice(Show show) : show_(std::move(show)) {}
    std::unique_ptr<Layer> createLayer(int width, int height) override;
    void present(const Layer& frame) override;

private:
    Show show_;
};

}  // namespace lumeokit::x11
