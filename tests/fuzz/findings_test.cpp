// What the fuzz targets found, kept as plain tests that run in every build (and under the
// sanitizers, where an out-of-bounds access fails them outright).
#include <gtest/gtest.h>

#include <cmath>

#include "dsp/reference/delay_line.h"
#include "dsp/reverb_engine.h"
#include "plugin/lumeo_parameter.h"
#include "plugin/plugin.h"

namespace lumeokit {
namespace {

// A tap delay a hair above an integer ((0.131 + 0.013 * 3) * 5900 = 1003.0000000000001, the short tap
// of line 3 at 192 kHz) put the wrapped read position at exactly the buffer size: one read past the
// end of the buffer once per pass of the line.
TEST(DelayLineFinding, DelayJustAboveAnIntegerReadsInsideTheBuffer) {
    constexpr size_t kSize = 6190;
    const double delay = (0.131 + 0.013 * 3.0) * 5900;
    ASSERT_GT(delay, 1003.0);
    DelayLine line;
    line.resize(5900, kSize);
    for (int w = 0; w < 1003; ++w) line.write(w + 1.0);
    EXPECT_NEAR(line.read(delay), 1.0, 1e-9) << "the value written 1003 samples earlier";

    // The same at every write position w, with the next double above w as the delay: the value
    // written w samples earlier is the first one, 1.
    DelayLine fresh;
    fresh.resize(5900, kSize);
    fresh.write(1.0);
    for (size_t w = 1; w + 2 < kSize; ++w) {
        ASSERT_NEAR(fresh.read(std::nextafter(static_cast<double>(w), 1e9)), 1.0, 1e-9) << "at " << w;
        fresh.write(static_cast<double>(w + 1));
    }
}

// The engine at every supported standard rate, long enough for every tap to wrap: no read leaves
// its buffer and the output stays finite.
TEST(DelayLineFinding, EngineRunsAtEveryStandardRate) {
    for (double rate : {22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0}) {
        ReverbEngine engine;
        engine.prepare(rate);
        engine.decayTarget = 0.655;
        engine.reset();
        uint32_t noise = 1;
        for (int s = 0; s < 20000; ++s) {
            noise = noise * 1664525u + 1013904223u;
            double left = 0.0, right = 0.0;
            engine.processSample(int32_t(noise) / 2147483648.0, 0.0, left, right);
            ASSERT_TRUE(std::isfinite(left) && std::isfinite(right)) << rate << " Hz, sample " << s;
        }
    }
}

// Typed "-0" for Mix became the normalized value -0.0, shown as "-0.0"; a host's -0.0 as well.
TEST(NegativeZeroFinding, BecomesZero) {
    const std::optional<double> typed = parseText(kMixId, u"-0");
    ASSERT_TRUE(typed.has_value());
    EXPECT_FALSE(std::signbit(*typed));
    EXPECT_EQ(displayText(kMixId, *typed), u"0.0");

    Steinberg::IPtr<Plugin> plugin = Steinberg::owned(new Plugin);
    ASSERT_EQ(plugin->initialize(nullptr), Steinberg::kResultOk);
    ASSERT_EQ(plugin->setParamNormalized(kMixId, -0.0), Steinberg::kResultOk);
    EXPECT_FALSE(std::signbit(plugin->getParamNormalized(kMixId)));
    plugin->terminate();
}

}  // namespace
}  // namespace lumeokit
