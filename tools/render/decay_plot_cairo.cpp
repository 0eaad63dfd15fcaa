// The decay plot drawn with Cairo and written by its PNG writer.
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "decay_plot.h"

namespace lumeokit::render {

namespace {

constexpr const char* kFont = "DejaVu Sans";
constexpr double kTickFont = 13.0;
constexpr double kLabelFont = 15.0;
constexpr double kTitleFont = 20.0;
constexpr uint32_t kInk = 0x202124;
constexpr uint32_t kMuted = 0x5F6368;
constexpr uint32_t kGrid = 0xE3E5E8;
constexpr uint32_t kLeftChannel = 0x3B6EA8;
constexpr uint32_t kRightChannel = 0xD0743C;

// Splits 0xRRGGBB into its three bytes and scales each to the 0 to 1 range Cairo expects.
void setColour(cairo_t* cr, uint32_t rgb, double alpha = 1.0) {
    cairo_set_source_rgba(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, alpha);
}

// The pattern must hold exactly one conversion for a double; text beyond 47 characters is cut off.
std::string format(const char* pattern, double v) {
    char text[48];
    std::snprintf(text, sizeof(text), pattern, v);
    return text;
}

enum class Align { Left, Centre, Right };

// y is the baseline of the text. Font and size are set before measuring, because the extents
// depend on them, and the advance width then shifts the start for centred and right-aligned text.
void text(cairo_t* cr, const std::string& s, double x, double y, double size, Align align, uint32_t colour = kInk,
          bool bold = false) {
    cairo_select_font_face(cr, kFont, CAIRO_FONT_SLANT_NORMAL, bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, s.c_str(), &e);
    const double left = align == Align::Left ? x : align == Align::Centre ? x - e.x_advance / 2 : x - e.x_advance;
    setColour(cr, colour);
    cairo_move_to(cr, left, y);
    cairo_show_text(cr, s.c_str());
}

// A round step (1, 2 or 5 times a power of ten) that cuts the range into about `count` pieces.
double niceStep(double range, int count) {
    // The range must be above zero for the logarithm. A range of 4 in 10 pieces gives 0.4 raw and
    // a power of 0.1; 0.1 and 0.2 are too small, so the step is 0.5. A raw step of 0.7 passes all
    // three multiples and becomes 1.
    const double raw = range / count;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0})
        if (m * power >= raw) return m * power;
    return 10.0 * power;
}

// Places values of one axis on the page.
struct Scale {
    // A linear map without clamping: values outside from..to land outside the pixel range, so
    // callers clip. pixelFrom may be the larger one, which flips the axis, but from and to must
    // differ.
    double from, to, pixelFrom, pixelTo;
    double operator()(double v) const { return pixelFrom + (v - from) / (to - from) * (pixelTo - pixelFrom); }
};

// Paints the white background of an axes box, so it has to come before the grid and the curves.
void frame(cairo_t* cr, const PlotRect& r) {
    setColour(cr, 0xFFFFFF);
    cairo_rectangle(cr, r.x, r.y, r.width, r.height);
    cairo_fill(cr);
}

// Drawn after the contents so that they do not cover it. The half-pixel inset centres the
// one-pixel line on pixel centres, which keeps it sharp and inside the box.
void border(cairo_t* cr, const PlotRect& r) {
    setColour(cr, 0x9AA0A6);
    cairo_set_line_width(cr, 1.0);
    cairo_rectangle(cr, r.x + 0.5, r.y + 0.5, r.width - 1, r.height - 1);
    cairo_stroke(cr);
}

// Vertical grid lines and labels of the time axis under an axes box.
void timeAxis(cairo_t* cr, const PlotRect& r, const Scale& x, double seconds, bool labels) {
    const double step = niceStep(seconds, 10);
    // The small tolerance keeps the last tick when repeated addition has pushed t slightly past
    // the end.
    for (double t = 0.0; t <= seconds + step * 1e-6; t += step) {
        // A one-pixel line centred on a half coordinate fills one pixel column instead of blurring
        // over two.
        const double px = std::round(x(t)) + 0.5;
        setColour(cr, kGrid);
        cairo_set_line_width(cr, 1.0);
        cairo_move_to(cr, px, r.y);
        cairo_line_to(cr, px, r.y + r.height);
        cairo_stroke(cr);
        if (labels) text(cr, format(step < 1.0 ? "%.1f" : "%.0f", t), px, r.y + r.height + 18, kTickFont, Align::Centre, kMuted);
    }
}

void levelAxis(cairo_t* cr, const PlotRect& r, const Scale& y) {
    for (double db = 0.0; db >= kDecayFloorDb; db -= 10.0) {
        const double py = std::round(y(db)) + 0.5;
        setColour(cr, kGrid);
        cairo_set_line_width(cr, 1.0);
        cairo_move_to(cr, r.x, py);
        cairo_line_to(cr, r.x + r.width, py);
        cairo_stroke(cr);
        // Grid lines come every 10 dB but labels only every 20. The 4.5 pixel shift lowers the
        // baseline so that the digits sit about level with the line.
        if (static_cast<long>(db) % 20 == 0) text(cr, format("%.0f", db), r.x - 8, py + 4.5, kTickFont, Align::Right, kMuted);
    }
}

void verticalLabel(cairo_t* cr, const std::string& s, double x, double centreY) {
    cairo_save(cr);
    cairo_translate(cr, x, centreY);
    // acos(0) is a quarter turn; negated, it makes the text read upwards. The save and restore
    // around it keep the moved and rotated axes from affecting later drawing.
    cairo_rotate(cr, -std::acos(0.0));
    text(cr, s, 0, 0, kLabelFont, Align::Centre, kInk);
    cairo_restore(cr);
}

// Largest absolute sample over all channels, or 0 for a silent or empty signal, which
// drawWaveform() replaces by 1.
double peakOf(const DecayAnalysis& a) {
    double peak = 0.0;
    for (size_t c = 0; c < a.waveLow.size(); ++c)
        for (size_t i = 0; i < a.waveLow[c].size(); ++i)
            peak = std::max({peak, std::abs(double(a.waveLow[c][i])), std::abs(double(a.waveHigh[c][i]))});
    return peak;
}

void drawWaveform(cairo_t* cr, const DecayAnalysis& a, const Scale& x) {
    const PlotRect& r = kWaveformAxes;
    frame(cr, r);
    timeAxis(cr, r, x, x.to, false);
    const double peak = peakOf(a);
    const double step = niceStep(peak > 0.0 ? peak : 1.0, 2);
    // Rounds the peak up to a whole number of steps: a peak of 0.3 gives a step of 0.2 and a range
    // of 0.4.
    const double range = step * std::ceil((peak > 0.0 ? peak : 1.0) / step);
    // Page coordinates grow downwards, so the negative end maps to the bottom; the 4 pixels keep
    // full-range peaks off the border.
    const Scale y{-range, range, r.y + r.height - 4, r.y + 4};
    for (double v : {-range, 0.0, range}) {
        const double py = std::round(y(v)) + 0.5;
        setColour(cr, v == 0.0 ? 0xC4C7CA : kGrid);
        cairo_move_to(cr, r.x, py);
        cairo_line_to(cr, r.x + r.width, py);
        cairo_stroke(cr);
        text(cr, format(range < 0.1 ? "%.3f" : "%.2f", v), r.x - 8, py + 4.5, kTickFont, Align::Right, kMuted);
    }
    cairo_save(cr);
    cairo_rectangle(cr, r.x, r.y, r.width, r.height);
    cairo_clip(cr);
    const uint32_t colours[] = {kLeftChannel, kRightChannel};
    for (size_t c = 0; c < a.waveLow.size(); ++c) {
        // With several channels the colour is translucent, so that a channel drawn later does not
        // hide the earlier ones.
        setColour(cr, colours[c % 2], a.waveLow.size() > 1 ? 0.65 : 0.9);
        cairo_set_line_width(cr, 1.0);
        for (size_t i = 0; i < a.waveLow[c].size(); ++i) {
            const double px = x(i * a.binSeconds);
            const double top = y(a.waveHigh[c][i]), bottom = y(a.waveLow[c][i]);
            // The extra half pixel at both ends gives a bin whose low and high coincide a visible
            // dot.
            cairo_move_to(cr, px, top - 0.5);
            cairo_line_to(cr, px, bottom + 0.5);
        }
        // Stroking all bins of a channel as one path blends the colour once, even where
        // neighbouring lines overlap; a stroke per bin would darken those places.
        cairo_stroke(cr);
    }
    cairo_restore(cr);
    border(cr, r);
    verticalLabel(cr, "amplitude", r.x - 70, r.y + r.height / 2);
    const char* names[] = {"left", "right"};
    double lx = r.x + r.width - 10;
    for (size_t c = a.waveLow.size(); c-- > 0;) {
        const std::string name = a.waveLow.size() > 1 ? names[c] : "mono";
        text(cr, name, lx, r.y + 18, kTickFont, Align::Right, colours[c % 2], true);
        lx -= 14 + 8.0 * name.size();
    }
}

void drawCurve(cairo_t* cr, const DecayCurve& curve, double binSeconds, const Scale& x, const Scale& y) {
    const bool broadband = curve.centreHz == 0.0;
    setColour(cr, decayCurveColour(curve.centreHz));
    cairo_set_line_width(cr, broadband ? 3.0 : 2.0);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    bool drawing = false;
    for (size_t i = 0; i < curve.levelDb.size(); ++i) {
        const double level = curve.levelDb[i];
        // Stops 20 dB below the axis rather than at its floor, so the line runs out through the
        // bottom edge and the caller's clip cuts it there. The curve does not rise again, so
        // nothing visible follows, and minus infinity never reaches the path.
        if (!std::isfinite(level) || level < kDecayFloorDb - 20.0) break;
        const double px = x(i * binSeconds), py = y(level);
        if (drawing)
            cairo_line_to(cr, px, py);
        else
            cairo_move_to(cr, px, py);
        drawing = true;
    }
    cairo_stroke(cr);
}

std::string curveName(const DecayCurve& c) {
    if (c.centreHz == 0.0) return "broadband";
    // 125 becomes "125 Hz" and 1000 becomes "1 kHz".
    return c.centreHz >= 1000.0 ? format("%.0f kHz", c.centreHz / 1000.0) : format("%.0f Hz", c.centreHz);
}

void drawLegend(cairo_t* cr, const DecayAnalysis& a) {
    const PlotRect& r = kLegendBox;
    const double rowHeight = 30.0;
    // The height follows the number of curves, so kLegendBox supplies only position and width
    // here: eight curves give 46 + 8 * 30 = 286 pixels.
    const double height = 46.0 + rowHeight * a.curves.size();
    setColour(cr, 0xFFFFFF);
    cairo_rectangle(cr, r.x, r.y, r.width, height);
    cairo_fill(cr);
    border(cr, PlotRect{r.x, r.y, r.width, height});
    text(cr, "band", r.x + 52, r.y + 26, kLabelFont, Align::Left, kInk, true);
    text(cr, "RT60", r.x + r.width - 14, r.y + 26, kLabelFont, Align::Right, kInk, true);
    for (size_t i = 0; i < a.curves.size(); ++i) {
        const DecayCurve& c = a.curves[i];
        const double rowY = r.y + 56 + rowHeight * i;
        setColour(cr, decayCurveColour(c.centreHz));
        cairo_set_line_width(cr, c.centreHz == 0.0 ? 3.0 : 2.0);
        cairo_move_to(cr, r.x + 14, rowY - 5);
        cairo_line_to(cr, r.x + 42, rowY - 5);
        cairo_stroke(cr);
        text(cr, curveName(c), r.x + 52, rowY, kLabelFont, Align::Left);
        text(cr, c.rt60 ? format("%.2f s", *c.rt60) : "n/a", r.x + r.width - 14, rowY, kLabelFont, Align::Right);
    }
    text(cr, "RT60 from the -5 to -35 dB", r.x, r.y + height + 22, kTickFont, Align::Left, kMuted);
    text(cr, "slope of each curve (T30)", r.x, r.y + height + 40, kTickFont, Align::Left, kMuted);
}

void drawDecay(cairo_t* cr, const DecayAnalysis& a, const Scale& x) {
    const PlotRect& r = kDecayAxes;
    frame(cr, r);
    // 0 dB lies at the top edge and the floor at the bottom, so -50 dB falls halfway down, at
    // pixel 512.
    const Scale y{0.0, kDecayFloorDb, r.y, r.y + r.height};
    timeAxis(cr, r, x, x.to, true);
    levelAxis(cr, r, y);
    // The stretch the RT60 fit uses.
    setColour(cr, 0x9AA0A6);
    cairo_set_line_width(cr, 1.0);
    const double dashes[] = {5.0, 4.0};
    cairo_set_dash(cr, dashes, 2, 0.0);
    for (double db : {-5.0, -35.0}) {
        const double py = std::round(y(db)) + 0.5;
        cairo_move_to(cr, r.x, py);
        cairo_line_to(cr, r.x + r.width, py);
        cairo_stroke(cr);
        text(cr, format("%.0f dB", db), r.x + r.width - 6, py - 5, kTickFont - 1, Align::Right, kMuted);
    }
    // The dash pattern stays in the context until changed; without this reset the curves and the
    // border would be dashed too.
    cairo_set_dash(cr, nullptr, 0, 0.0);
    cairo_save(cr);
    cairo_rectangle(cr, r.x, r.y, r.width, r.height);
    cairo_clip(cr);
    // Bands first, so the broadband curve stays on top.
    for (size_t i = a.curves.size(); i-- > 0;) drawCurve(cr, a.curves[i], a.binSeconds, x, y);
    cairo_restore(cr);
    border(cr, r);
    verticalLabel(cr, "energy decay (dB)", r.x - 62, r.y + r.height / 2);
    text(cr, "time (s)", r.x + r.width / 2, r.y + r.height + 44, kLabelFont, Align::Centre);
}

}  // namespace

// This implementation draws with Cairo, so there is no reason to report.
std::string plotsUnavailable() { return {}; }

std::string drawDecayPlot(const DecayAnalysis& analysis, const std::string& title, const std::string& path) {
    // Both handles release themselves on every return, the context before the surface it draws on.
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, kPlotWidth, kPlotHeight), cairo_surface_destroy);
    std::unique_ptr<cairo_t, decltype(&cairo_destroy)> context(cairo_create(surface.get()), cairo_destroy);
    cairo_t* cr = context.get();
    setColour(cr, 0xF6F7F9);
    cairo_paint(cr);
    text(cr, title, kWaveformAxes.x, 40, kTitleFont, Align::Left, kInk, true);
    // An empty analysis gets a one-second axis, since a length of zero would make Scale divide by
    // zero and niceStep() take the logarithm of zero.
    const double seconds = analysis.seconds > 0.0 ? analysis.seconds : 1.0;
    // One time scale serves both boxes, so a moment in the waveform sits straight above the same
    // moment in the decay. This relies on kWaveformAxes and kDecayAxes sharing x and width.
    const Scale x{0.0, seconds, kDecayAxes.x, kDecayAxes.x + kDecayAxes.width};
    drawWaveform(cr, analysis, x);
    drawDecay(cr, analysis, x);
    drawLegend(cr, analysis);
    // A Cairo context keeps its first error and ignores later drawing, so one check here covers
    // surface creation and all the drawing above.
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) return cairo_status_to_string(cairo_status(cr));
    const cairo_status_t written = cairo_surface_write_to_png(surface.get(), path.c_str());
    return written == CAIRO_STATUS_SUCCESS ? std::string() : cairo_status_to_string(written);
}

}  // namespace lumeokit::render
