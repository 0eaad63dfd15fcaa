// Energy decay of a signal, broadband and in octave bands: each band's energy is integrated
// backwards from the end (Schroeder), so the curve falls smoothly where the signal itself is noisy,
// and RT60 is read from the curve's -5 to -35 dB stretch, extrapolated to 60 dB. Fed block by block
// as a sink of the render, so that it needs no more memory for a long file than for a short one.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "audio_file.h"

namespace lumeokit::render {

inline constexpr std::array<double, 7> kOctaveCentresHz = {125, 250, 500, 1000, 2000, 4000, 8000};

struct DecayCurve {
    double centreHz = 0.0;         // 0 for the broadband curve
    double energy = 0.0;           // sum of the squared samples of every channel
    std::vector<double> levelDb;   // per bin, at the bin's start; 0 dB at time 0, -infinity once silent
    std::optional<double> rt60;    // seconds; none when the curve never reaches -35 dB
};

struct DecayAnalysis {
    double binSeconds = 0.0;
    double seconds = 0.0;             // length of the signal
    std::vector<DecayCurve> curves;   // broadband first, then the octave bands the rate allows
    // Per channel and bin, the waveform's lowest and highest sample.
    std::vector<std::vector<float>> waveLow, waveHigh;
};

// RT60 from a decay curve: the least-squares line through its points from where it first falls to
// -5 dB to where it first falls to -35 dB.
std::optional<double> rt60FromDecay(const std::vector<double>& levelDb, double binSeconds);

class DecayAnalyser : public AudioWriter {
public:
    // expectedFrames sets the time resolution: about kMaxBins bins over it, at least 1 ms each.
    DecayAnalyser(double sampleRate, int channels, size_t expectedFrames);
    ~DecayAnalyser() override;

    std::string write(const AudioData& block, size_t frames) override;
    std::string finish() override { return {}; }
    DecayAnalysis result() const;

    static constexpr size_t kMaxBins = 8000;

private:
    struct Band;
    void startBin();

    double sampleRate_;
    size_t binFrames_;
    size_t frames_ = 0;
    std::vector<Band> bands_;               // broadband first
    std::vector<std::vector<double>> energy_;  // per band and bin
    std::vector<std::vector<float>> waveLow_, waveHigh_;
};

}  // namespace lumeokit::render
