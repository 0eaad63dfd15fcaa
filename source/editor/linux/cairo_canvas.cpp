#include "cairo_canvas.h"

#include <dlfcn.h>
#include <pango/pangocairo.h>

#include <numbers>

namespace lumeokit::x11 {

namespace {

void setColour(cairo_t* cr, Argb c) {
    cairo_set_source_rgba(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0,
                          (c >> 24) / 255.0);
}

void addColourStop(cairo_pattern_t* pattern, double offset, Argb c) {
    cairo_pattern_add_color_stop_rgba(pattern, offset, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0,
                                      (c & 0xFF) / 255.0, (c >> 24) / 255.0);
}

void roundedPath(cairo_t* cr, const RectF& r, float radius) {
    constexpr double kQuarter = std::numbers::pi / 2;
    cairo_new_path(cr);
    cairo_arc(cr, r.x + radius, r.y + radius, radius, 2 * kQuarter, 3 * kQuarter);
    cairo_arc(cr, r.x + r.w - radius, r.y + radius, radius, 3 * kQuarter, 4 * kQuarter);
    cairo_arc(cr, r.x + r.w - radius, r.y + r.h - radius, radius, 0, kQuarter);
    cairo_arc(cr, r.x + radius, r.y + r.h - radius, radius, kQuarter, 2 * kQuarter);
    cairo_close_path(cr);
}

void copySurface(cairo_t* cr, cairo_surface_t* surface) {
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, surface, 0, 0);
    cairo_rectangle(cr, 0, 0, cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface));
    cairo_fill(cr);
    cairo_restore(cr);
}


// GLib, GObject and Pango keep type registrations and caches in memory that only their own
// globals reach, and GLib cannot be loaded a second time once it is gone. A host that unloads this
// module and loads it again must find them as they were, so they stay resident from the start.
const bool kDrawingLibrariesResident = [] {
    for (const char* library : {"libglib-2.0.so.0", "libgobject-2.0.so.0", "libpango-1.0.so.0", "libpangoft2-1.0.so.0",
                                "libpangocairo-1.0.so.0", "libfontconfig.so.1", "libharfbuzz.so.0"})
        dlopen(library, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
    return true;
}();

}  // namespace

CairoLayer::CairoLayer(int width, int height) : width_(width), height_(height) {
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface_);
        surface_ = nullptr;
    }
}

CairoLayer::~CairoLayer() {
    if (surface_) cairo_surface_destroy(surface_);
}

std::unique_ptr<Canvas> CairoLayer::open() {
    if (!surface_) return nullptr;
    cairo_t* cr = cairo_create(surface_);
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
        cairo_destroy(cr);
        return nullptr;
    }
    return std::make_unique<CairoCanvas>(cr);
}

void CairoCanvas::clear(Argb colour) {
    cairo_save(cr_);
    cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
    setColour(cr_, colour);
    cairo_paint(cr_);
    cairo_restore(cr_);
}

void CairoCanvas::copyLayer(const Layer& layer) {
    if (cairo_surface_t* surface = static_cast<const CairoLayer&>(layer).surface()) copySurface(cr_, surface);
}

void CairoCanvas::copyImage(const Image& image) { copySurface(cr_, static_cast<const CairoImage&>(image).surface()); }

// Cairo antialiases by default and samples at pixel centres, as GDI+ does with the half-pixel offset.
void CairoCanvas::useDesignSpace(int width, int height) {
    cairo_set_antialias(cr_, CAIRO_ANTIALIAS_GOOD);
    cairo_scale(cr_, width / kDesignWidth, height / kDesignHeight);
}

void CairoCanvas::save() {
    cairo_save(cr_);
    ++depth_;
}

void CairoCanvas::restore() {
    if (depth_ == 0) return;
    cairo_restore(cr_);
    --depth_;
}

void CairoCanvas::translate(float dx, float dy) { cairo_translate(cr_, dx, dy); }
void CairoCanvas::scale(float sx, float sy) { cairo_scale(cr_, sx, sy); }

void CairoCanvas::fillRect(const RectF& r, Argb colour) {
    setColour(cr_, colour);
    cairo_rectangle(cr_, r.x, r.y, r.w, r.h);
    cairo_fill(cr_);
}

void CairoCanvas::fillGradient(const RectF& r, const Argb (&colours)[3]) {
    cairo_pattern_t* pattern = cairo_pattern_create_linear(r.x, 0, r.x + r.w, 0);
    addColourStop(pattern, 0.0, colours[0]);
    addColourStop(pattern, 0.5, colours[1]);
    addColourStop(pattern, 1.0, colours[2]);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
    cairo_set_source(cr_, pattern);
    cairo_rectangle(cr_, r.x, r.y, r.w, r.h);
    cairo_fill(cr_);
    cairo_pattern_destroy(pattern);
}

// A dotted pen draws squares one pen width long with gaps as long, as GDI+ does.
void CairoCanvas::stroke(const Pen& pen, cairo_line_cap_t cap) {
    setColour(cr_, pen.colour);
    cairo_set_line_width(cr_, pen.width);
    cairo_set_line_cap(cr_, cap);
    const double dash[2] = {pen.width, pen.width};
    cairo_set_dash(cr_, dash, pen.dotted ? 2 : 0, 0);
    cairo_stroke(cr_);
}

void CairoCanvas::drawLine(PointF a, PointF b, const Pen& pen) {
    cairo_move_to(cr_, a.x, a.y);
    cairo_line_to(cr_, b.x, b.y);
    stroke(pen, CAIRO_LINE_CAP_ROUND);
}

void CairoCanvas::drawBezier(PointF p0, PointF p1, PointF p2, PointF p3, const Pen& pen) {
    cairo_move_to(cr_, p0.x, p0.y);
    cairo_curve_to(cr_, p1.x, p1.y, p2.x, p2.y, p3.x, p3.y);
    stroke(pen, CAIRO_LINE_CAP_ROUND);
}

void CairoCanvas::drawArc(const RectF& r, float start, float sweep, const Pen& pen) {
    constexpr double kRadians = std::numbers::pi / 180;
    // The ellipse is a scaled unit circle; the stroke comes after the scale is undone so the pen stays round.
    cairo_save(cr_);
    cairo_translate(cr_, r.x + r.w / 2, r.y + r.h / 2);
    cairo_scale(cr_, r.w / 2, r.h / 2);
    cairo_new_path(cr_);
    if (sweep >= 0)
        cairo_arc(cr_, 0, 0, 1, start * kRadians, (start + sweep) * kRadians);
    else
        cairo_arc_negative(cr_, 0, 0, 1, start * kRadians, (start + sweep) * kRadians);
    cairo_restore(cr_);
    stroke(pen, CAIRO_LINE_CAP_BUTT);
}

void CairoCanvas::drawEllipse(const RectF& r, const Pen& pen) { drawArc(r, 0, 360, pen); }

void CairoCanvas::drawRectangle(const RectF& r, const Pen& pen) {
    cairo_new_path(cr_);
    cairo_rectangle(cr_, r.x, r.y, r.w, r.h);
    stroke(pen, CAIRO_LINE_CAP_BUTT);
}

void CairoCanvas::drawRoundedBox(const RectF& r, Argb fill, Argb outline, float radius) {
    roundedPath(cr_, r, radius);
    setColour(cr_, fill);
    cairo_fill_preserve(cr_);
    stroke({outline, 0.8f}, CAIRO_LINE_CAP_BUTT);
}

void CairoCanvas::fillRoundedBox(const RectF& r, Argb fill, float radius) {
    roundedPath(cr_, r, radius);
    setColour(cr_, fill);
    cairo_fill(cr_);
}

// One line, centred vertically on its line box and cut at the rectangle. GDI+ keeps a sixth of the
// size free at both ends of the line, so near and far text starts where it does there.
void CairoCanvas::drawText(std::u16string_view text, const RectF& r, float size, Argb colour, bool bold,
                           TextAlign align) {
    if (text.empty() || !(size > 0)) return;
    PangoLayout* layout = pango_cairo_create_layout(cr_);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
    pango_cairo_context_set_font_options(pango_layout_get_context(layout), options);
    cairo_font_options_destroy(options);
    pango_layout_context_changed(layout);

    PangoFontDescription* font = pango_font_description_new();
    pango_font_description_set_family(font, kTextFontFamily);
    pango_font_description_set_weight(font, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_absolute_size(font, size * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    gchar* utf8 = g_utf16_to_utf8(reinterpret_cast<const gunichar2*>(text.data()), static_cast<glong>(text.size()),
                                  nullptr, nullptr, nullptr);
    pango_layout_set_text(layout, utf8 ? utf8 : "", -1);
    g_free(utf8);

    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    const double w = static_cast<double>(logical.width) / PANGO_SCALE;
    const double h = static_cast<double>(logical.height) / PANGO_SCALE;
    const double padding = size / 6.0;
    double x = r.x + padding;
    if (align == TextAlign::kCentre) x = r.x + (r.w - w) / 2;
    if (align == TextAlign::kFar) x = r.x + r.w - padding - w;

    cairo_save(cr_);
    cairo_rectangle(cr_, r.x, r.y, r.w, r.h);
    cairo_clip(cr_);
    setColour(cr_, colour);
    cairo_move_to(cr_, x, r.y + (r.h - h) / 2);
    pango_cairo_show_layout(cr_, layout);
    cairo_restore(cr_);
    g_object_unref(layout);
}

void CairoCanvas::drawImage(const Image& image, const RectF& dest, bool) {
    if (image.width() <= 0 || image.height() <= 0) return;
    cairo_save(cr_);
    cairo_translate(cr_, dest.x, dest.y);
    cairo_scale(cr_, dest.w / image.width(), dest.h / image.height());
    cairo_set_source_surface(cr_, static_cast<const CairoImage&>(image).surface(), 0, 0);
    cairo_pattern_t* source = cairo_get_source(cr_);
    // Shrinking with the good filter averages the source pixels each target pixel covers: as smooth as
    // the best filter on this artwork, in a fraction of the time the host's loop waits for the first frame.
    cairo_pattern_set_filter(source, CAIRO_FILTER_GOOD);
    cairo_pattern_set_extend(source, CAIRO_EXTEND_PAD);
    cairo_rectangle(cr_, 0, 0, image.width(), image.height());
    cairo_fill(cr_);
    cairo_restore(cr_);
}

std::unique_ptr<Layer> CairoDevice::createLayer(int width, int height) {
    return std::make_unique<CairoLayer>(width, height);
}

void CairoDevice::present(const Layer& frame) {
    cairo_surface_t* surface = static_cast<const CairoLayer&>(frame).surface();
    if (!surface) return;
    cairo_surface_flush(surface);
    show_(cairo_image_surface_get_data(surface), cairo_image_surface_get_stride(surface), frame.width(),
          frame.height());
}

}  // namespace lumeokit::x11
