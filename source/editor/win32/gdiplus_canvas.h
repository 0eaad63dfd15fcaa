// The drawing primitives on GDI+'s flat API: layers are 32-bit premultiplied bitmaps, images are
// decoded bitmaps that keep their memory stream, and frames are shown on a device context.
#pragma once

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <vector>

#include "editor/canvas.h"

namespace lumeokit::win32 {

class GdiplusImage : public Image {
public:
    // Takes over both; the bitmap is disposed of before the stream it was decoded from is released.
    GdiplusImage(Gdiplus::GpBitmap* bitmap, IStream* stream);
    ~GdiplusImage() override;
    int width() const override { return width_; }
    int height() const override { return height_; }
    Gdiplus::GpBitmap* bitmap() const { return bitmap_; }

private:
    Gdiplus::GpBitmap* bitmap_;
    IStream* stream_;
    int width_ = 0;
    int height_ = 0;
};

class GdiplusLayer : public Layer {
public:
    GdiplusLayer(int width, int height);
    ~GdiplusLayer() override;
    int width() const override { return bitmap_ ? width_ : 0; }
    int height() const override { return bitmap_ ? height_ : 0; }
    std::unique_ptr<Canvas> open() override;
    Gdiplus::GpBitmap* bitmap() const { return bitmap_; }

private:
    Gdiplus::GpBitmap* bitmap_ = nullptr;
    int width_, height_;
};

class GdiplusCanvas : public Canvas {
public:
    explicit GdiplusCanvas(Gdiplus::GpGraphics* graphics) : graphics_(graphics) {}
    ~GdiplusCanvas() override;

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
    Gdiplus::GpGraphics* graphics_;
    std::vector<Gdiplus::GraphicsState> saved_;
};

// Shows finished frames on a window's device context.
class GdiplusDevice : public PaintDevice {
public:
    explicit GdiplusDevice(HDC dc) : dc_(dc) {}
    std::unique_ptr<Layer> createLayer(int width, int height) override;
    void present(const Layer& frame) override;

private:
    HDC dc_;
};

}  // namespace lumeokit::win32
