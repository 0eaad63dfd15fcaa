// The decay plot as a file: its size, and its curves where the axes are.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <random>

#include "decay_plot.h"

namespace {

using namespace lumeokit::render;
namespace fs = std::filesystem;

// Curves like a reverb's: each band a straight decay of its own slope, the broadband one between.
DecayAnalysis syntheticAnalysis() {
    DecayAnalysis a;
    // 800 bins of 5 ms make up exactly the 4 seconds stated.
    a.binSeconds = 0.005;
    a.seconds = 4.0;
    const size_t bins = 800;
    std::vector<double> slopes = {-30.0};  // dB per second
    // Band slopes run from -20 to -74 dB per second. The slowest ends near -80 dB, inside the
    // plot, while the others pass the -100 dB floor and so exercise the clipping at the bottom
    // edge.
    for (size_t b = 0; b < kOctaveCentresHz.size(); ++b) slopes.push_back(-20.0 - 9.0 * b);
    for (size_t c = 0; c < slopes.size(); ++c) {
        DecayCurve curve;
        curve.centreHz = c == 0 ? 0.0 : kOctaveCentresHz[c - 1];
        for (size_t i = 0; i < bins; ++i) curve.levelDb.push_back(slopes[c] * i * a.binSeconds);
        // Follows directly from the slope: -30 dB per second gives 2 s.
        curve.rt60 = -60.0 / slopes[c];
        a.curves.push_back(curve);
    }
    // A fixed seed gives the same waveform on each run.
    std::mt19937 random(3);
    std::normal_distribution<float> noise(0.0f, 1.0f);
    a.waveLow.assign(2, std::vector<float>(bins));
    a.waveHigh.assign(2, std::vector<float>(bins));
    for (int ch = 0; ch < 2; ++ch)
        for (size_t i = 0; i < bins; ++i) {
            // Falls from 0.3 at the first bin to about 0.06 at the last.
            const float envelope = 0.3f * std::exp(-0.002f * i);
            a.waveHigh[ch][i] = envelope * std::abs(noise(random));
            a.waveLow[ch][i] = -envelope * std::abs(noise(random));
        }
    return a;
}

// Right and bottom edges are exclusive, so a box of width 820 holds 820 pixel columns.
bool inside(const PlotRect& r, int x, int y) { return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height; }

TEST(DecayPlot, IsAPngOfTheStatedSizeWithEveryCurveInsideTheAxes) {
    // The random number keeps test runs that share the temporary folder from using the same file.
    const fs::path file = fs::temp_directory_path() / ("lumeo-decay-plot-" + std::to_string(std::random_device{}()) + ".png");
    ASSERT_EQ(drawDecayPlot(syntheticAnalysis(), "Impulse response", file.string()), "");
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> png(
        cairo_image_surface_create_from_png(file.string().c_str()), cairo_surface_destroy);
    // The image is already decoded into memory, so the file can go before the checks below, and a
    // failure in them leaves nothing behind.
    fs::remove(file);
    ASSERT_EQ(cairo_surface_status(png.get()), CAIRO_STATUS_SUCCESS);
    ASSERT_EQ(cairo_image_surface_get_width(png.get()), kPlotWidth);
    ASSERT_EQ(cairo_image_surface_get_height(png.get()), kPlotHeight);

    const unsigned char* data = cairo_image_surface_get_data(png.get());
    const int stride = cairo_image_surface_get_stride(png.get());
    // Rows are stride bytes apart and each pixel is a 32-bit word; the mask drops the top byte,
    // leaving 0xRRGGBB to compare with decayCurveColour().
    auto pixel = [&](int x, int y) { return *reinterpret_cast<const uint32_t*>(data + y * stride + 4 * x) & 0xFFFFFF; };
    std::vector<double> centres = {0.0};
    centres.insert(centres.end(), kOctaveCentresHz.begin(), kOctaveCentresHz.end());
    for (double centre : centres) {
        const uint32_t colour = decayCurveColour(centre);
        int inAxes = 0, elsewhere = 0;
        for (int y = 0; y < kPlotHeight; ++y)
            for (int x = 0; x < kPlotWidth; ++x)
                if (pixel(x, y) == colour) {
                    // Only exact colour matches count, so blended edge pixels are ignored. The
                    // legend shows the same colours on purpose and is left out of both counts.
                    if (inside(kDecayAxes, x, y))
                        ++inAxes;
                    else if (!inside(kLegendBox, x, y))
                        ++elsewhere;
                }
        EXPECT_GT(inAxes, 100) << centre << " Hz";
        EXPECT_EQ(elsewhere, 0) << centre << " Hz";
    }
    // The waveform shows in its own axes.
    int wave = 0;
    // Starting two pixels inside each edge keeps the border of the box out of the count.
    for (int y = int(kWaveformAxes.y) + 2; y < kWaveformAxes.y + kWaveformAxes.height - 2; ++y)
        for (int x = int(kWaveformAxes.x) + 2; x < kWaveformAxes.x + kWaveformAxes.width - 2; ++x) {
            const uint32_t p = pixel(x, y);
            wave += ((p >> 16) & 0xFF) != ((p >> 8) & 0xFF) || ((p >> 8) & 0xFF) != (p & 0xFF);
        }
    EXPECT_GT(wave, 2000);
}

TEST(DecayPlot, ReportsAFileItCannotWrite) {
    // Drawing itself succeeds here, so the message comes from the PNG writer, which cannot create
    // a file in a folder that does not exist.
    EXPECT_NE(drawDecayPlot(syntheticAnalysis(), "x", "/nonexistent-folder/plot.png"), "");
}

}  // namespace
