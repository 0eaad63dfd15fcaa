/*
 * Computes a stereo reverb one sample at a time. prepare() sizes the buffers and ends in reset(),
 * which clears the signal state and computes the first coefficients; until then processSample()
 * only passes its input through. Each prepared sample goes as a filtered, diffused mono sum into a
 * bank of delay lines that feed back through a Walsh-Hadamard mix, while taps on the lines and two
 * allpasses form the wet pair. Coefficients are refreshed at a fixed sample interval, and dry and
 * wet leave through equal delays.
 */
#include "dsp/reference/reference_engine.h"

#include <algorithm>
#include <cmath>

#include "dsp/control_tables.h"
#include "dsp/reference/walsh_hadamard.h"
#include "dsp/voicing.h"

namespace lumeokit::reference {
namespace {

double clampSignal(double value) { return std::clamp(value, -kSignalLimit, kSignalLimit); }

// Latency alignment: the value `length` samples ago, then store the new one.
double delayAligned(DelayLine& line, double value) {
    const double delayed = line.readNominal();
    line.write(flushTiny(value));
    return delayed;
}

}  // namespace

ReverbEngine::ReverbEngine() = default;

void ReverbEngine::prepare(double requestedRate) {
    // A failed allocation below leaves buffers half resized: pass through until a prepare completes.
    prepared = false;
    const EngineLayout layout = layoutForRate(requestedRate);
    for (int i = 0; i < kLineCount; ++i) {
        lines[i].resize(layout.lines[i].length, layout.lines[i].size);
        // Tap positions are fractions of the line's length and may fall between samples, so they
        // stay doubles and are not rounded here.
        shortTapDelay[i] = shortTapFraction(i) * layout.lines[i].length;
        longTapDelay[i] = longTapFraction(i) * layout.lines[i].length;
    }
    inputLine.resize(layout.inputLine.length, layout.inputLine.size);
    for (int j = 0; j < kDiffuserCount; ++j) prepareAllpass(diffusers[j], layout.diffusers[j], kDiffuserGains[j]);
    prepareAllpass(outputAllpassLeft, layout.outputAllpassLeft, kOutputAllpassGainLeft);
    prepareAllpass(outputAllpassRight, layout.outputAllpassRight, kOutputAllpassGainRight);
    for (DelayLine& line : latencyLines) {
        line.resize(layout.latencyLine.length, layout.latencyLine.size);
    }

    // Must be stored before reset(), whose updateCoefficients() divides by rate.sampleRate.
    rate = layout;
    prepared = true;
    reset();
}

void ReverbEngine::reset() {
    for (DelayLine& line : lines) {
        line.clear();
    }
    inputLine.clear();
    for (Allpass& diffuser : diffusers) {
        diffuser.line.clear();
    }
    outputAllpassLeft.line.clear();
    outputAllpassRight.line.clear();
    for (DelayLine& line : latencyLines) {
        line.clear();
    }
    for (auto& lineShelves : shelves) {
        for (ShelfFilter& shelf : lineShelves) {
            shelf.state = 0.0;
        }
    }
    lowCut.clear();
    wetState = {0.0, 0.0};

    // Restarts from the current targets, so values smoothed before the reset do not carry over.
    smoothed = SmoothedControls::at(*this);
    controlCountdown = 0;
    updateCoefficients();
}

int32_t ReverbEngine::latencySamples() const { return rate.latency; }

void ReverbEngine::updateCoefficients() {
    smoothed.glide(*this, rate.controlSmoothing);

    // Loop gains scale with each line's own delay, so all lines decay alike.
    const DecayRates rates = decayRatesAt(smoothed.decay);
    for (int i = 0; i < kLineCount; ++i) {
        const double delaySeconds = lines[i].length() / rate.sampleRate;
        // Example: at a rate of -10 per second, a 0.03 s line gets exp(-0.3) = 0.741 and a 0.06 s
        // line exp(-0.6) = 0.549, which is 0.741 squared: two passes of the short line lose as
        // much as one of the long. rates[0] sets this overall gain, and rates[k + 1] sets shelf k.
        lineGains[i] = std::exp(rates[0] * delaySeconds);
        for (int k = 0; k < kShelfCount; ++k) {
            shelves[i][k].setLowShelf(rate.shelfTan[k], std::exp(rates[k + 1] * delaySeconds));
        }
    }
    lowCut.setCorner(smoothed.lowCut, rate.sampleRate);
    gains = OutputGains::of(smoothed);
}

double ReverbEngine::diffuse(double input) {
    double signal = input;
    for (Allpass& diffuser : diffusers) {
        signal = diffuser.step(signal);
    }
    return signal;
}

// Must run before this sample is written to the lines or the input line, so that both are read at
// the same age.
std::array<double, kLineCount> ReverbEngine::readNetwork(LateSums& late, LateSums& firstPass) {
    std::array<double, kLineCount> filtered;
    // Local sums: the shelf states written below must not force them through memory.
    LateSums lateSums;
    LateSums firstSums;
    for (int i = 0; i < kLineCount; ++i) {
        const double nominal = static_cast<double>(lines[i].length());
        const double y0 = lines[i].read(nominal);
        const double y1 = lines[i].read(shortTapDelay[i]);
        const double y2 = lines[i].read(longTapDelay[i]);
        lateSums.a += kLateWeight * signA(i) * (y0 + kShortTapA * y1 + kLongTapA * y2);
        lateSums.b += kLateWeight * signB(i) * (y0 + kShortTapB * y1 + kLongTapB * y2);

        // The input line holds what each line received on its first pass, at the same delays.
        const double e0 = inputLine.read(nominal);
        const double e1 = inputLine.read(shortTapDelay[i]);
        const double e2 = inputLine.read(longTapDelay[i]);
        firstSums.a += kFirstPassWeight * signA(i) * signB(i) * (e0 + kShortTapA * e1 + kLongTapA * e2);
        // No sign is needed here: writeNetwork() injects with signB and sum b reads with signB, so
        // the two cancel. Sum a reads with signA, which leaves the product signA * signB above.
        firstSums.b += kFirstPassWeight * (e0 + kShortTapB * e1 + kLongTapB * e2);

        // Only the feedback path is filtered; the output sums above use the raw taps.
        double z = y0;
        for (ShelfFilter& shelf : shelves[i]) {
            z = shelf.process(z);
        }
        filtered[i] = lineGains[i] * z;
    }
    late = lateSums;
    firstPass = firstSums;
    return filtered;
}

// Overwrites feedback with its transform: each line receives a signed sum of all the lines'
// outputs, plus the new input.
void ReverbEngine::writeNetwork(std::array<double, kLineCount>& feedback, double diffused) {
    walshHadamard16(feedback);
    for (int j = 0; j < kLineCount; ++j) {
        const double value = kMatrixScale * feedback[j] + kInjectGain * signB(j) * diffused;
        // The clamp keeps whatever recirculates within kSignalLimit.
        lines[j].write(flushTiny(clampSignal(value)));
    }
}

void ReverbEngine::processSample(double inLeft, double inRight, double& outLeft, double& outRight) {
    // Must come before clampSignal(): std::clamp lets NaN through, and a NaN would stay in the
    // recursive states.
    inLeft = std::isfinite(inLeft) ? inLeft : 0.0;
    inRight = std::isfinite(inRight) ? inRight : 0.0;
    if (!prepared) {
        outLeft = inLeft;
        outRight = inRight;
        return;
    }
    // With an interval of 4, the countdown is set to 3 and the next three samples find 3, 2 and 1,
    // so updates fall on samples 0, 4, 8.
    if (controlCountdown-- <= 0) {
        updateCoefficients();
        controlCountdown = kControlInterval - 1;
    }
    const double dryLeft = clampSignal(inLeft);
    const double dryRight = clampSignal(inRight);
    smoothed.bypass += rate.bypassSmoothing * (bypassTarget - smoothed.bypass);

    // The network hears the mono sum only; the stereo image comes from the taps and the output stage.
    const double diffused = diffuse(lowCut.process(dryLeft + dryRight));
    LateSums late;
    LateSums firstPass;
    std::array<double, kLineCount> feedback = readNetwork(late, firstPass);
    writeNetwork(feedback, diffused);
    inputLine.write(flushTiny(diffused));

    const double allpassLeft = outputAllpassLeft.step(diffused);
    const double allpassRight = outputAllpassRight.step(diffused);
    // Reweighting only the recirculated part (late minus first pass) shapes the tail level.
    const double tailWeight = gains.tailWeight;
    // A tail weight of 1 gives the full late sum, 0 the first pass alone. With late 0.5, first
    // pass 0.2 and weight 0.5, the taps give 0.2 + 0.5 * 0.3 = 0.35.
    const double wetA = kAllpassWet * allpassRight + kTapsWet * (firstPass.a + tailWeight * (late.a - firstPass.a));
    const double wetB = kAllpassWet * allpassLeft + kTapsWet * (firstPass.b + tailWeight * (late.b - firstPass.b));
    const double preLeft = wetB;
    const double preRight = kRightGain * (wetA - kCrossfeed * wetB);
    wetState[0] = flushTiny(wetState[0] + rate.wetLowpassCoeff * (rate.rateGain * preLeft - wetState[0]));
    wetState[1] = flushTiny(wetState[1] + rate.wetLowpassCoeff * (rate.rateGain * preRight - wetState[1]));

    // Dry and wet are delayed alike so mixing and bypass stay phase-aligned.
    const double delayedDryLeft = delayAligned(latencyLines[0], dryLeft);
    const double delayedDryRight = delayAligned(latencyLines[1], dryRight);
    const double delayedWetLeft = delayAligned(latencyLines[2], wetState[0]);
    const double delayedWetRight = delayAligned(latencyLines[3], wetState[1]);

    const double mixLeft = gains.wet * delayedWetLeft + gains.dry * delayedDryLeft;
    const double mixRight = gains.wet * delayedWetRight + gains.dry * delayedDryRight;
    // Crossfades from the mix at bypass 0 to the delayed dry signal at 1: mix 0.8, dry 0.2 and
    // bypass 0.25 give 0.65.
    outLeft = mixLeft + smoothed.bypass * (delayedDryLeft - mixLeft);
    outRight = mixRight + smoothed.bypass * (delayedDryRight - mixRight);
}

}  // namespace lumeokit::reference
