/*
 * Draws the editor's primitives with GDI+ and carries finished frames to the screen. A
 * GdiplusDevice makes layers, a layer's open() gives a canvas that draws into the layer's bitmap,
 * and present() copies that bitmap to the device context. GDI+ must have been started first, which
 * Win32Platform does in its constructor. Images and layers are cast to the GDI+ classes without a
 * check, so only objects of those classes may be passed in. A primitive whose pen, brush or path
 * cannot be made leaves that part undrawn and reports nothing.
 */
#include "gdiplus_canvas.h"

#include "editor/design.h"

namespace lumeokit::win32 {

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace {

// Every GDI+ object made for one primitive is released when the primitive returns.
struct PenHandle {
    // Stays null when creation fails, so callers test it before drawing.
    GpPen* pen = nullptr;
    // The width is in world units and grows with the transform: at twice the design size a pen of
    // width 1 covers 2 pixels.
    PenHandle(const lumeokit::Pen& p, bool roundCaps) {
        if (GdipCreatePen1(p.colour, p.width, UnitWorld, &pen) != Ok) return;
        // Round caps reach half a pen width past each end. Lines and curves ask for them; arcs do
        // not, so an arc stops exactly at its angle.
        if (roundCaps) {
            GdipSetPenStartCap(pen, LineCapRound);
            GdipSetPenEndCap(pen, LineCapRound);
        }
        if (p.dotted) GdipSetPenDashStyle(pen, DashStyleDot);
    }
    ~PenHandle() {
        if (pen) GdipDeletePen(pen);
    }
};

struct SolidBrush {
    GpSolidFill* brush = nullptr;
    explicit SolidBrush(Argb colour) { GdipCreateSolidFill(colour, &brush); }
    ~SolidBrush() {
        if (brush) GdipDeleteBrush(brush);
    }
};

// Four quarter arcs, clockwise from the top left. GDI+ joins each arc to the one before with a
// straight side, and closing the figure adds the left side. The radius must not exceed half the
// shorter side, or the corners overlap.
struct RoundedPath {
    GpPath* path = nullptr;
    RoundedPath(const RectF& r, float radius) {
        if (GdipCreatePath(FillModeAlternate, &path) != Ok) return;
        // Each arc is given by the box of its full circle. For r = {10, 20, 100, 40} and radius 5,
        // d is 10, so the right-hand boxes start at x = 100 and end on the edge at 110.
        const float d = 2 * radius;
        GdipAddPathArc(path, r.x, r.y, d, d, 180, 90);
        GdipAddPathArc(path, r.x + r.w - d, r.y, d, d, 270, 90);
        GdipAddPathArc(path, r.x + r.w - d, r.y + r.h - d, d, d, 0, 90);
        GdipAddPathArc(path, r.x, r.y + r.h - d, d, d, 90, 90);
        GdipClosePathFigure(path);
    }
    ~RoundedPath() {
        if (path) GdipDeletePath(path);
    }
};

// Replaces the target's pixels, alpha included, instead of blending. The explicit size keeps the
// bitmap's own resolution from scaling it, but the world transform still applies, so a one-to-one
// copy has to come before useDesignSpace. The mode is left at SourceOver, which the other
// primitives rely on for blending.
void copyBitmap(GpGraphics* graphics, GpBitmap* bitmap, int width, int height) {
    GdipSetCompositingMode(graphics, CompositingModeSourceCopy);
    GdipDrawImageRectI(graphics, bitmap, 0, 0, width, height);
    GdipSetCompositingMode(graphics, CompositingModeSourceOver);
}


}  // namespace

// The size is read once here; a failed query leaves 0.
GdiplusImage::GdiplusImage(GpBitmap* bitmap, IStream* stream) : bitmap_(bitmap), stream_(stream) {
    UINT w = 0, h = 0;
    GdipGetImageWidth(bitmap_, &w);
    GdipGetImageHeight(bitmap_, &h);
    width_ = static_cast<int>(w);
    height_ = static_cast<int>(h);
}

GdiplusImage::~GdiplusImage() {
    GdipDisposeImage(bitmap_);
    stream_->Release();
}

// GDI+ allocates the pixels itself, given a null buffer and stride 0. On failure the layer still
// exists, but reports a size of 0 by 0 and opens no canvas.
GdiplusLayer::GdiplusLayer(int width, int height) : width_(width), height_(height) {
    if (GdipCreateBitmapFromScan0(width, height, 0, PixelFormat32bppPARGB, nullptr, &bitmap_) != Ok)
        bitmap_ = nullptr;
}

GdiplusLayer::~GdiplusLayer() {
    if (bitmap_) GdipDisposeImage(bitmap_);
}

// Each call makes a separate graphics object with default settings and an empty save stack. The
// canvas draws into this layer's bitmap, so it must not outlive the layer.
std::unique_ptr<Canvas> GdiplusLayer::open() {
    GpGraphics* graphics = nullptr;
    if (!bitmap_ || GdipGetImageGraphicsContext(bitmap_, &graphics) != Ok) return nullptr;
    return std::make_unique<GdiplusCanvas>(graphics);
}

GdiplusCanvas::~GdiplusCanvas() { GdipDeleteGraphics(graphics_); }

void GdiplusCanvas::clear(Argb colour) { GdipGraphicsClear(graphics_, colour); }

// A layer without a bitmap is skipped, leaving the target as it was.
void GdiplusCanvas::copyLayer(const Layer& layer) {
    if (GpBitmap* bitmap = static_cast<const GdiplusLayer&>(layer).bitmap())
        copyBitmap(graphics_, bitmap, layer.width(), layer.height());
}

void GdiplusCanvas::copyImage(const Image& image) {
    copyBitmap(graphics_, static_cast<const GdiplusImage&>(image).bitmap(), image.width(), image.height());
}

// Call once per canvas, since the scale multiplies whatever transform is already there. A width of
// twice kDesignWidth gives a horizontal factor of 2; the two axes scale independently.
void GdiplusCanvas::useDesignSpace(int width, int height) {
    GdipSetSmoothingMode(graphics_, SmoothingModeAntiAlias);
    // Moves the sampling by half a pixel, so that a rectangle from 0 to 10 covers pixels 0 to 9
    // exactly instead of blurring its edges.
    GdipSetPixelOffsetMode(graphics_, PixelOffsetModeHalf);
    GdipSetTextRenderingHint(graphics_, TextRenderingHintAntiAliasGridFit);
    GdipScaleWorldTransform(graphics_, static_cast<float>(width) / kDesignWidth,
                            static_cast<float>(height) / kDesignHeight, MatrixOrderPrepend);
}

// Saves nest: each restore takes back the latest transform and drawing modes, and one without a
// matching save does nothing.
void GdiplusCanvas::save() {
    GraphicsState state = 0;
    GdipSaveGraphics(graphics_, &state);
    saved_.push_back(state);
}

void GdiplusCanvas::restore() {
    if (saved_.empty()) return;
    GdipRestoreGraphics(graphics_, saved_.back());
    saved_.pop_back();
}

// Prepending makes the newest transform act first on a point. After translate(10, 0) and then
// scale(2, 2), x = 1 becomes 2 and lands at 12.
void GdiplusCanvas::translate(float dx, float dy) {
    GdipTranslateWorldTransform(graphics_, dx, dy, MatrixOrderPrepend);
}

void GdiplusCanvas::scale(float sx, float sy) { GdipScaleWorldTransform(graphics_, sx, sy, MatrixOrderPrepend); }

void GdiplusCanvas::fillRect(const RectF& r, Argb colour) {
    SolidBrush brush(colour);
    if (brush.brush) GdipFillRectangle(graphics_, brush.brush, r.x, r.y, r.w, r.h);
}

// The brush spans the filled rectangle itself, so the gradient runs across it once: with x = 10
// and w = 40 the middle colour falls at 30. An empty rectangle yields no brush and draws nothing.
void GdiplusCanvas::fillGradient(const RectF& r, const Argb (&colours)[3]) {
    const GpRectF rect{r.x, r.y, r.w, r.h};
    GpLineGradient* brush = nullptr;
    if (GdipCreateLineBrushFromRect(&rect, colours[0], colours[2], LinearGradientModeHorizontal, WrapModeTile,
                                    &brush) != Ok)
        return;
    const ARGB blend[3] = {colours[0], colours[1], colours[2]};
    const REAL positions[3] = {0.0f, 0.5f, 1.0f};
    // Replaces the two-colour blend the brush was created with; the middle colour takes effect
    // only here.
    GdipSetLinePresetBlend(brush, blend, positions, 3);
    GdipFillRectangle(graphics_, brush, r.x, r.y, r.w, r.h);
    GdipDeleteBrush(brush);
}

void GdiplusCanvas::drawLine(PointF a, PointF b, const lumeokit::Pen& p) {
    PenHandle pen(p, true);
    if (pen.pen) GdipDrawLine(graphics_, pen.pen, a.x, a.y, b.x, b.y);
}

void GdiplusCanvas::drawBezier(PointF p0, PointF p1, PointF p2, PointF p3, const lumeokit::Pen& p) {
    PenHandle pen(p, true);
    if (pen.pen) GdipDrawBezier(graphics_, pen.pen, p0.x, p0.y, p1.x, p1.y, p2.x, p2.y, p3.x, p3.y);
}

void GdiplusCanvas::drawArc(const RectF& r, float start, float sweep, const lumeokit::Pen& p) {
    PenHandle pen(p, false);
    if (pen.pen) GdipDrawArc(graphics_, pen.pen, r.x, r.y, r.w, r.h, start, sweep);
}

void GdiplusCanvas::drawEllipse(const RectF& r, const lumeokit::Pen& p) {
    PenHandle pen(p, false);
    if (pen.pen) GdipDrawEllipse(graphics_, pen.pen, r.x, r.y, r.w, r.h);
}

void GdiplusCanvas::drawRectangle(const RectF& r, const lumeokit::Pen& p) {
    PenHandle pen(p, false);
    if (pen.pen) GdipDrawRectangle(graphics_, pen.pen, r.x, r.y, r.w, r.h);
}

// The outline goes on after the fill because it is centred on the path: 0.4 of its 0.8 width lies
// inside, where the fill would cover it.
void GdiplusCanvas::drawRoundedBox(const RectF& r, Argb fill, Argb outline, float radius) {
    RoundedPath shape(r, radius);
    if (!shape.path) return;
    SolidBrush brush(fill);
    if (brush.brush) GdipFillPath(graphics_, brush.brush, shape.path);
    PenHandle pen({outline, 0.8f}, false);
    if (pen.pen) GdipDrawPath(graphics_, pen.pen, shape.path);
}

void GdiplusCanvas::fillRoundedBox(const RectF& r, Argb fill, float radius) {
    RoundedPath shape(r, radius);
    SolidBrush brush(fill);
    if (shape.path && brush.brush) GdipFillPath(graphics_, brush.brush, shape.path);
}

// Text is centred vertically on one line and is neither wrapped nor shortened with an ellipsis.
// Nothing is drawn when the font family is not installed.
void GdiplusCanvas::drawText(std::u16string_view text, const RectF& r, float size, Argb colour, bool bold,
                             TextAlign align) {
    GpFontFamily* family = nullptr;
    if (GdipCreateFontFamilyFromName(L"Segoe UI", nullptr, &family) != Ok) return;
    GpFont* font = nullptr;
    GpStringFormat* format = nullptr;
    SolidBrush brush(colour);
    if (GdipCreateFont(family, size, bold ? FontStyleBold : FontStyleRegular, UnitPixel, &font) == Ok &&
        GdipCreateStringFormat(0, LANG_NEUTRAL, &format) == Ok && brush.brush) {
        const StringAlignment horizontal = align == TextAlign::kNear     ? StringAlignmentNear
                                           : align == TextAlign::kCentre ? StringAlignmentCenter
                                                                         : StringAlignmentFar;
        GdipSetStringFormatFlags(format, StringFormatFlagsNoWrap);
        GdipSetStringFormatTrimming(format, StringTrimmingNone);
        GdipSetStringFormatAlign(format, horizontal);
        GdipSetStringFormatLineAlign(format, StringAlignmentCenter);
        const GpRectF layout{r.x, r.y, r.w, r.h};
        // The length is passed because a string_view need not end in a null character.
        GdipDrawString(graphics_, reinterpret_cast<const WCHAR*>(text.data()), static_cast<INT>(text.size()), font,
                       &layout, format, brush.brush);
    }
    // Either may still be null, since the condition above stops at the first failure.
    if (format) GdipDeleteStringFormat(format);
    if (font) GdipDeleteFont(font);
    GdipDeleteFontFamily(family);
}

// The state is saved around the call so that the image's sampling modes do not carry over to later
// primitives.
void GdiplusCanvas::drawImage(const Image& image, const RectF& dest, bool highQualityCompositing) {
    GraphicsState state = 0;
    GdipSaveGraphics(graphics_, &state);
    GdipSetInterpolationMode(graphics_, InterpolationModeHighQualityBicubic);
    GdipSetPixelOffsetMode(graphics_, PixelOffsetModeHighQuality);
    if (highQualityCompositing) GdipSetCompositingQuality(graphics_, CompositingQualityHighQuality);
    GdipDrawImageRect(graphics_, static_cast<const GdiplusImage&>(image).bitmap(), dest.x, dest.y, dest.w, dest.h);
    GdipRestoreGraphics(graphics_, state);
}

std::unique_ptr<Layer> GdiplusDevice::createLayer(int width, int height) {
    return std::make_unique<GdiplusLayer>(width, height);
}

// The graphics object lives only for this call, so the device context is free again before the
// caller ends its paint.
void GdiplusDevice::present(const Layer& frame) {
    GpBitmap* bitmap = static_cast<const GdiplusLayer&>(frame).bitmap();
    GpGraphics* graphics = nullptr;
    if (!bitmap || GdipCreateFromHDC(dc_, &graphics) != Ok) return;
    GdipSetCompositingMode(graphics, CompositingModeSourceCopy);
    GdipDrawImageRectI(graphics, bitmap, 0, 0, frame.width(), frame.height());
    GdipDeleteGraphics(graphics);
}

}  // namespace lumeokit::win32
