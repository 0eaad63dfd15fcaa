// The decay analysis against signals whose decay is known.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "decay_analysis.h"

namespace {

using namespace lumeokit::render;

constexpr double kPi = 3.14159265358979323846;

// Noise inside one octave band (random sines within a third of an octave of its centre), each
// band decaying at its own rate.
AudioData decayingBands(double rate, double seconds, const std::vector<std::pair<double, double>>& bandRt60s) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    AudioData audio{rate, std::vector<std::vector<double>>(2, std::vector<double>(static_cast<size_t>(seconds * rate)))};
    for (const auto& [centre, rt60] : bandRt60s) {
        // Amplitude falls 60 dB in rt60 seconds.
        const double decayPerSample = std::pow(10.0, -3.0 / (rt60 * rate));
        for (int component = 0; component < 40; ++component) {
            // A sine as a rotating phasor, cheaper than a sine per sample.
            const double step = 2.0 * kPi * centre * std::pow(2.0, (unit(random) - 0.5) / 3.0) / rate;
            const double phase = 2.0 * kPi * unit(random);
            double re = 0.05 * std::cos(phase), im = 0.05 * std::sin(phase);
            const double cs = std::cos(step) * decayPerSample, sn = std::sin(step) * decayPerSample;
            for (double& sample : audio.channels[component % 2]) {
                sample += im;
                const double next = re * cs - im * sn;
                im = re * sn + im * cs;
                re = next;
            }
        }
    }
    return audio;
}

TEST(DecayAnalysis, MeasuresKnownRt60sPerBandWithinFivePercent) {
    const std::vector<std::pair<double, double>> bands = {{125, 10.0}, {1000, 3.0}, {8000, 0.5}};
    const AudioData audio = decayingBands(48000.0, 14.0, bands);
    DecayAnalyser analyser(audio.sampleRate, 2, audio.frames());
    ASSERT_EQ(writeAll(analyser, audio), "");
    const DecayAnalysis result = analyser.result();
    EXPECT_NEAR(result.seconds, 14.0, 1e-9);
    ASSERT_EQ(result.curves.size(), 1 + kOctaveCentresHz.size());
    EXPECT_EQ(result.curves[0].centreHz, 0.0);
    for (const auto& [centre, rt60] : bands) {
        const double wanted = centre;
        const auto curve = std::find_if(result.curves.begin(), result.curves.end(),
                                        [wanted](const DecayCurve& c) { return c.centreHz == wanted; });
        ASSERT_NE(curve, result.curves.end());
        ASSERT_TRUE(curve->rt60) << centre;
        EXPECT_NEAR(*curve->rt60, rt60, 0.05 * rt60) << centre << " Hz";
        EXPECT_DOUBLE_EQ(curve->levelDb[0], 0.0);
    }
}

TEST(DecayAnalysis, ReportsNoRt60WhereTheCurveNeverFallsFarEnough) {
    // Steady noise for one second: the backward integral falls only at its very end.
    const AudioData steady = decayingBands(48000.0, 1.0, {{1000, 1e9}});
    DecayAnalyser analyser(48000.0, 2, steady.frames());
    ASSERT_EQ(writeAll(analyser, steady), "");
    EXPECT_FALSE(analyser.result().curves[0].rt60.has_value());

    DecayAnalyser silent(48000.0, 2, 4800);
    ASSERT_EQ(writeAll(silent, AudioData{48000.0, {std::vector<double>(4800), std::vector<double>(4800)}}), "");
    for (const DecayCurve& c : silent.result().curves) {
        EXPECT_FALSE(c.rt60.has_value());
        EXPECT_TRUE(std::isinf(c.levelDb[0]));
    }
    // The highest band is left out where it would not fit below the Nyquist frequency.
    EXPECT_EQ(DecayAnalyser(22050.0, 1, 100).result().curves.back().centreHz, 4000.0);
}

TEST(DecayAnalysis, FitsTheLineBetweenMinus5AndMinus35dB) {
    // 1 dB per bin of 10 ms after a steep start: 60 dB take 0.6 s, whatever comes before -5 dB.
    std::vector<double> level = {0.0, -4.0};
    for (int i = 0; i < 60; ++i) level.push_back(-5.0 - i);
    EXPECT_NEAR(*rt60FromDecay(level, 0.01), 0.6, 1e-9);
    EXPECT_FALSE(rt60FromDecay({0.0, -10.0, -20.0, -30.0}, 0.01).has_value());
}

}  // namespace
