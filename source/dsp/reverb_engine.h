#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "dsp/allpass.h"
#include "dsp/delay_line.h"
#include "dsp/engine_layout.h"
#include "dsp/flush_tiny.h"
#include "dsp/low_cut_filter.h"
#include "dsp/network_kernels.h"
#include "dsp/tap_run.h"

namespace lumeokit {

// Stereo 16-line feedback delay network reverb. prepare() obtains all memory; reset() and
// processSample() / processBlock() obtain none. The four targets are written by the processing frame
// between samples or blocks.
//
// The network runs one control interval (32 samples) behind the input, a block at a time, just
// before each coefficient update: every network output is needed only after the latency (at least
// 32 samples), and between updates nothing the network uses changes. Each output sample is therefore
// what the network computes one sample at a time.
class ReverbEngine {
public:
    // The instruction set of the network's inner loops, fixed for the engine's life; the sets differ
    // in the last bits only.
    explicit ReverbEngine(InstructionSet instructions = chosenInstructionSet());

    // Sizes every buffer for the rate (non-finite or outside 8000..768000 Hz means 48000) and resets.
    // Throws std::bad_alloc when memory cannot be obtained; the engine then passes audio through
    // unprocessed until a later prepare succeeds.
    void prepare(double sampleRate);
    // Clears all signal memory and lets the smoothed controls jump to their targets.
    void reset();
    int32_t latencySamples() const { return latency; }

    void processSample(double inLeft, double inRight, double& outLeft, double& outRight) {
        inLeft = std::isfinite(inLeft) ? inLeft : 0.0;
        inRight = std::isfinite(inRight) ? inRight : 0.0;
        if (!prepared) {
            outLeft = inLeft;
            outRight = inRight;
            return;
        }
        if (controlCountdown-- <= 0) {
            controlStep();
            controlCountdown = kControlInterval - 1;
        }
        FrameState state = frameState();
        processFrame(state, inLeft, inRight, outLeft, outRight);
        keep(state);
    }

    // processSample() over `count` samples, with the targets unchanged throughout. The outputs may be
    // the input arrays: each sample is read before its output is written.
    void processBlock(const double* inLeft, const double* inRight, double* outLeft, double* outRight, int count);

    double mixTarget = 1.0;        // normalized Mix, 0..1
    double decayTarget = 0.36928;  // decay position ln(2T) / ln 128 (3 s)
    double lowCutTarget = 0.0;     // normalized Low Cut, 0..1
    double bypassTarget = 0.0;     // 0 processing, 1 bypassed

private:
    friend struct ReverbEngineProbe;

    // Bounds the network state if coefficients or inputs would let it grow.
    static constexpr double kSignalLimit = 1000000.0;
    static constexpr int32_t kControlInterval = kNetworkBlock;

    struct AlignedFrame {
        double dryLeft = 0.0;
        double dryRight = 0.0;
        double wetLeft = 0.0;
        double wetRight = 0.0;
    };

    // What every sample moves on, copied out of the engine for a run of samples so that the compiler
    // can keep it in registers: the output arrays could otherwise alias any member.
    struct FrameState {
        uint64_t clock;
        int64_t silentInputs;
        double bypassSmoothed;
        int32_t pendingCount;
    };
    FrameState frameState() const { return {clock, silentInputs, bypassSmoothed, pendingCount}; }
    void keep(const FrameState& state) {
        clock = state.clock;
        silentInputs = state.silentInputs;
        bypassSmoothed = state.bypassSmoothed;
        pendingCount = state.pendingCount;
    }

    // One finite input sample between control steps.
    void processFrame(FrameState& state, double inLeft, double inRight, double& outLeft, double& outRight) {
        const double dryLeft = std::clamp(inLeft, -kSignalLimit, kSignalLimit);
        const double dryRight = std::clamp(inRight, -kSignalLimit, kSignalLimit);
        const double bypass = state.bypassSmoothed + bypassSmoothing * (bypassTarget - state.bypassSmoothed);
        state.bypassSmoothed = bypass;
        // The network hears the mono sum only; it runs on it at the next control step.
        const double sum = dryLeft + dryRight;
        pendingSum[state.pendingCount++] = sum;
        state.silentInputs = sum == 0.0 && dryLeft == 0.0 ? state.silentInputs + 1 : 0;

        // Dry and wet are delayed alike so mixing and bypass stay phase-aligned.
        AlignedFrame* frames = alignment.data();
        AlignedFrame& now = frames[state.clock & alignmentMask];
        now.dryLeft = flushTiny(dryLeft);
        now.dryRight = flushTiny(dryRight);
        const AlignedFrame delayed = frames[(state.clock - static_cast<uint64_t>(latency)) & alignmentMask];
        ++state.clock;
        const double mixLeft = wetGain * delayed.wetLeft + dryGain * delayed.dryLeft;
        const double mixRight = wetGain * delayed.wetRight + dryGain * delayed.dryRight;
        outLeft = mixLeft + bypass * (delayed.dryLeft - mixLeft);
        outRight = mixRight + bypass * (delayed.dryRight - mixRight);
    }
    // `count` samples up to the next control step at most.
    void processRun(const double* inLeft, const double* inRight, double* outLeft, double* outRight, int count);
    // Whether `count` silent samples can pass without any work: the input has been silent, and the
    // network quiet, for longer than the alignment holds, and bypass has settled.
    bool idleFor(const double* inLeft, const double* inRight, int count) const;
    // The pending samples through the network, then the control-rate update.
    void controlStep();
    void updateCoefficients();
    void setLoopFilters();
    void runNetwork();
    // `count` pending samples from `offset` on, the first of them taken at sample time firstTime;
    // count never exceeds blockLimit.
    void runBlock(int offset, int count, uint64_t firstTime);
    // Silent input into a network whose memory is all zeros: only the write slots move on.
    void skipSilentBlock(int count);
    bool recursiveStatesAreZero() const;
    // Tap runs that cross the end of their buffer, copied into runs of their own.
    using GatheredRuns = std::array<std::array<double, kNetworkBlock + 1>, 6>;
    // The runs of the three taps of line i (and of the input line at the same delays) for the block.
    TapRuns lineTaps(int i, int count, GatheredRuns& gathered) const;

    std::array<DelayLine, kLineCount> lines;
    // Shelves and broadband gains of all lines, so each stage runs on all lines at once.
    LoopFilterBank loopFilters;
    const NetworkKernels* kernels;
    std::array<Allpass, kDiffuserCount> diffusers;
    Allpass outputAllpassLeft;
    Allpass outputAllpassRight;
    DelayLine inputLine;  // the diffused input, read at the lines' tap positions
    std::array<FixedTap, kLineCount> shortTaps{};
    std::array<FixedTap, kLineCount> longTaps{};
    std::array<double, kShelfCount> shelfTan{};
    double sampleRate = 48000.0;
    double controlSmoothing = 0.001;
    double bypassSmoothing = 1.0;
    double mixSmoothed = 1.0;
    double decaySmoothed = 0.36928;
    double lowCutSmoothed = 0.0;
    double bypassSmoothed = 0.0;
    LowCutFilter lowCut;
    // The smoothed controls the current coefficients were computed from (NaN: none yet).
    double decayOfLoopFilters = std::nan("");
    double lowCutOfFilter = std::nan("");
    double wetLowpassCoeff = 0.0;
    std::array<double, 2> wetState{};
    double wetGain = 1.0;
    double dryGain = 0.0;
    double tailWeight = 1.0;
    double rateGain = 1.0;
    int32_t controlCountdown = 0;
    int32_t latency = 32;
    bool prepared = false;

    // Latency alignment: dry samples as they arrive, wet samples once the network has run them.
    std::vector<AlignedFrame> alignment;
    uint64_t alignmentMask = 0;
    uint64_t clock = 0;  // samples since the last reset
    std::array<double, kControlInterval> pendingSum{};
    int32_t pendingCount = 0;
    // Consecutive samples, up to now, whose clamped input was zero on both sides.
    int64_t silentInputs = 0;
    // Largest block in which no tap reads a sample written in the same block.
    int32_t blockLimit = kControlInterval;
    // Samples since anything but zero was stored; beyond quietLimit all signal memory is zero.
    int64_t quietSamples = 0;
    int64_t quietLimit = 0;
};

}  // namespace lumeokit
