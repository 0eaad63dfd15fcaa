/*
 * Filters each channel into octave bands beside the unfiltered signal and sums the squared outputs
 * into time bins, one row of bins per band for all channels together. The constructor fixes the
 * bin length and builds the filter chains. write() carries filter state and the frame count from
 * one block to the next, so blocks must arrive in signal order. result() sums the bins from the
 * end into curves in dB and has rt60FromDecay() fit each one; it changes no state, so it describes
 * whatever has been written so far.
 */
#include "decay_analysis.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace lumeokit::render {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Sixth-order Butterworth as three biquads: steep enough that a long-ringing band does not leak
// into the curve of a short one next to it.
constexpr std::array<double, 3> kButterworthQ = {0.5176380902050415, 0.7071067811865476, 1.9318516525781366};

// Second-order filter section in transposed direct form II, with the coefficients already divided
// by a0. s1 and s2 hold its memory, so each channel needs its own copy.
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double s1 = 0, s2 = 0;

    static Biquad make(double frequency, double q, double sampleRate, bool highPass) {
        const double w = 2.0 * kPi * frequency / sampleRate;
        const double c = std::cos(w), alpha = std::sin(w) / (2.0 * q), norm = 1.0 / (1.0 + alpha);
        Biquad f;
        // The numerator puts a double zero at 0 Hz for the high-pass and at the Nyquist frequency
        // for the low-pass, which is why b1 is twice b0 in size and only its sign differs.
        f.b0 = f.b2 = (highPass ? 1.0 + c : 1.0 - c) * 0.5 * norm;
        f.b1 = (highPass ? -(1.0 + c) : 1.0 - c) * norm;
        f.a1 = -2.0 * c * norm;
        f.a2 = (1.0 - alpha) * norm;
        return f;
    }
    double process(double x) {
        const double y = b0 * x + s1;
        // s1 must be updated before s2, because it needs the s2 left by the previous sample.
        s1 = b1 * x - a1 * y + s2;
        s2 = b2 * x - a2 * y;
        return y;
    }
};

}  // namespace

// One octave band (or the broadband signal, with no filters) for every channel.
struct DecayAnalyser::Band {
    double centreHz = 0.0;
    std::vector<std::vector<Biquad>> filters;  // per channel, in series

    double process(int channel, double x) {
        for (Biquad& f : filters[channel]) x = f.process(x);
        return x;
    }
};

// The bin length is the largest of one frame, 1 ms and the expected length split into kMaxBins. At
// 48 kHz, 672000 expected frames give 84 frames per bin, above the 48 that make 1 ms. A longer
// signal than expected just adds bins.
DecayAnalyser::DecayAnalyser(double sampleRate, int channels, size_t expectedFrames)
    : sampleRate_(sampleRate),
      binFrames_(std::max<size_t>({1, static_cast<size_t>(std::lround(sampleRate / 1000.0)),
                                   (expectedFrames + kMaxBins - 1) / kMaxBins})) {
    // The broadband entry still gets one empty chain per channel, since process() indexes filters
    // by channel.
    bands_.push_back({0.0, std::vector<std::vector<Biquad>>(channels)});
    for (double centre : kOctaveCentresHz) {
        const double low = centre / std::sqrt(2.0), high = centre * std::sqrt(2.0);
        // A band is dropped when its upper edge comes too near the Nyquist frequency: at 22050 Hz
        // the limit is 10804.5 Hz, and the 8 kHz band would reach about 11314 Hz.
        if (high >= 0.49 * sampleRate) continue;
        std::vector<Biquad> chain;
        for (double q : kButterworthQ) chain.push_back(Biquad::make(low, q, sampleRate, true));
        for (double q : kButterworthQ) chain.push_back(Biquad::make(high, q, sampleRate, false));
        bands_.push_back({centre, std::vector<std::vector<Biquad>>(channels, chain)});
    }
    energy_.resize(bands_.size());
    waveLow_.resize(channels);
    waveHigh_.resize(channels);
}

DecayAnalyser::~DecayAnalyser() = default;

void DecayAnalyser::startBin() {
    // Low and high both start at zero, so a bin's waveform range includes zero even if its samples
    // all lie on one side.
    for (auto& bins : energy_) bins.push_back(0.0);
    for (auto& bins : waveLow_) bins.push_back(0.0f);
    for (auto& bins : waveHigh_) bins.push_back(0.0f);
}

std::string DecayAnalyser::write(const AudioData& block, size_t frames) {
    for (size_t i = 0; i < frames; ++i, ++frames_) {
        // frames_ counts across calls, so a bin can begin in one block and end in a later one.
        if (frames_ % binFrames_ == 0) startBin();
        for (size_t c = 0; c < waveLow_.size(); ++c) {
            const double x = block.channels[c][i];
            waveLow_[c].back() = std::min(waveLow_[c].back(), static_cast<float>(x));
            waveHigh_[c].back() = std::max(waveHigh_[c].back(), static_cast<float>(x));
            for (size_t b = 0; b < bands_.size(); ++b) {
                const double y = bands_[b].process(static_cast<int>(c), x);
                energy_[b].back() += y * y;
            }
        }
    }
    return {};
}

std::optional<double> rt60FromDecay(const std::vector<double>& levelDb, double binSeconds) {
    const auto first = std::find_if(levelDb.begin(), levelDb.end(), [](double l) { return l <= -5.0; });
    const auto last = std::find_if(first, levelDb.end(), [](double l) { return l <= -35.0; });
    // Rejects a curve that never reaches -35 dB, one that drops straight into silence, and one
    // that passes both levels within a single bin, which leaves no line to fit.
    if (last == levelDb.end() || !std::isfinite(*last) || last == first) return std::nullopt;
    double n = 0, st = 0, sl = 0, stt = 0, stl = 0;
    for (auto it = first; it <= last; ++it) {
        const double t = static_cast<double>(it - levelDb.begin()) * binSeconds;
        n += 1;
        st += t;
        sl += *it;
        stt += t * t;
        stl += t * *it;
    }
    // Least-squares slope in dB per second. A fall of 1 dB per 10 ms bin gives -100, hence an RT60
    // of 0.6 s.
    const double slope = (n * stl - st * sl) / (n * stt - st * st);
    if (!(slope < 0.0)) return std::nullopt;
    return -60.0 / slope;
}

DecayAnalysis DecayAnalyser::result() const {
    DecayAnalysis analysis;
    analysis.binSeconds = static_cast<double>(binFrames_) / sampleRate_;
    analysis.seconds = static_cast<double>(frames_) / sampleRate_;
    analysis.waveLow = waveLow_;
    analysis.waveHigh = waveHigh_;
    for (size_t b = 0; b < bands_.size(); ++b) {
        DecayCurve curve;
        curve.centreHz = bands_[b].centreHz;
        const std::vector<double>& bins = energy_[b];
        curve.levelDb.resize(bins.size());
        double remaining = 0.0;
        // levelDb first holds the energy from each bin to the end: bins of 90, 9 and 1 become 100,
        // 10 and 1, which the loop below turns into 0, -10 and -20 dB.
        for (size_t i = bins.size(); i-- > 0;) {
            remaining += bins[i];
            curve.levelDb[i] = remaining;
        }
        // The total has to be read before levelDb[0] is overwritten with its level in dB.
        const double total = bins.empty() ? 0.0 : curve.levelDb[0];
        curve.energy = total;
        for (double& level : curve.levelDb)
            level = total > 0.0 && level > 0.0 ? 10.0 * std::log10(level / total) : -std::numeric_limits<double>::infinity();
        curve.rt60 = rt60FromDecay(curve.levelDb, analysis.binSeconds);
        analysis.curves.push_back(std::move(curve));
    }
    return analysis;
}

}  // namespace lumeokit::render
