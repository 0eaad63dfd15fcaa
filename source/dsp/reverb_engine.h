#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "dsp/block_allpass.h"
#include "dsp/engine_controls.h"
#include "dsp/engine_layout.h"
#include "dsp/fixed_tap.h"
#include "dsp/flush_tiny.h"
#include "dsp/low_cut_filter.h"
#include "dsp/network_kernels.h"
#include "dsp/tap_line.h"
#include "dsp/voicing.h"

namespace lumeokit {

// Stereo 16-line feedback delay network reverb. prepare() obtains all memory; reset() and
// processSample() / processBlock() obtain none.
//
// The network runs one control interval (32 samples) behind the input, a block at a time, just
// before each coefficient update: every network output is needed only after the latency (at least
// 32 samples), and between updates nothing the network uses changes. Each output sample is therefore
// what the network computes one sample at a time.
class ReverbEngine : public ControlTargets {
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
    int32_t latencySamples() const { return rate.latency; }

    // processBlock() for one sample.
    void processSample(double inLeft, double inRight, double& outLeft, double& outRight) {
        processBlock(&inLeft, &inRight, &outLeft, &outRight, 1);
    }

    // Called at the start of each host buffer of `samples` samples: asks for the memory its first
    // network blocks touch, and no more than they touch. With dozens of instances none of it is
    // still in cache from this one's last buffer, and each of those blocks would wait on its misses
    // in turn; from then on every block asks for the next one's runs, except the buffer's last,
    // whose next block is the next buffer's first. Hints only: they change no output. Without it
    // every block asks for the next.
    void startBuffer(int samples);

    // `count` samples, with the targets unchanged throughout. The outputs may be the input arrays:
    // each sample is read before its output is written.
    void processBlock(const double* inLeft, const double* inRight, double* outLeft, double* outRight, int count);

private:
    friend struct ReverbEngineProbe;

    // `count` samples up to the next control step at most.
    void processRun(const double* inLeft, const double* inRight, double* outLeft, double* outRight, int count);
    // Within a run, `count` samples whose alignment slots, from `write` and from `read` on, do not wrap:
    // the inputs, limited and made finite, into the dry rings, and their sum into the network's
    // pending samples; then the delayed dry and wet samples mixed into the outputs.
    void takeInput(const double* inLeft, const double* inRight, int count, uint64_t write);
    void mixOutput(double* outLeft, double* outRight, int count, uint64_t read);
    // Whether `count` silent samples can pass without any work: the input has been silent, and the
    // network quiet, for longer than the alignment holds, and bypass has settled.
    bool idleFor(const double* inLeft, const double* inRight, int count) const;
    // The pending samples through the network, then the control-rate update.
    void controlStep();
    void updateCoefficients();
    void setLoopFilters();
    void runNetwork();
    // `count` pending samples from `offset` on, the first of them taken at sample time firstTime;
    // count never exceeds blockLimit. Asks for the next block's runs where askNext.
    void runBlock(int offset, int count, uint64_t firstTime, bool askNext);
    // Silent input into a network whose memory is all zeros: zeros for its wet samples.
    void skipSilentBlock(int count);
    bool recursiveStatesAreZero() const;
    // The runs of the three taps of line i (and of the input line at the same delays) for the block.
    TapRuns lineTaps(int i) const;
    // The wet pair of a block, from the output allpasses and the tap sums, through the wet low-pass
    // into the wet rings.
    void storeWet(const double* allpassLeft, const double* allpassRight, const TapSums& sums, int count,
                  uint64_t firstTime);
    // `count` wet pairs into the wet rings, the first at sample time firstTime.
    void putWet(const double* left, const double* right, int count, uint64_t firstTime);

    std::array<TapLine, kLineCount> lines;
    // Shelves and broadband gains of all lines, so each stage runs on all lines at once.
    LoopFilterBank loopFilters;
    const NetworkKernels* kernels;
    std::array<BlockAllpass, kDiffuserCount> diffusers;
    BlockAllpass outputAllpassLeft;
    BlockAllpass outputAllpassRight;
    TapLine inputLine;  // the diffused input, read at the lines' tap positions
    std::array<FixedTap, kLineCount> shortTaps{};
    std::array<FixedTap, kLineCount> longTaps{};
    LowCutFilter lowCut;
    std::array<double, 2> wetState{};
    RateConstants rate;
    SmoothedControls smoothed = SmoothedControls::at(ControlTargets{});
    OutputGains gains;
    // The smoothed controls the current coefficients were computed from (NaN: none yet).
    double decayOfLoopFilters = std::nan("");
    double lowCutOfFilter = std::nan("");
    double mixOfGains = std::nan("");
    int32_t controlCountdown = 0;
    // Samples left of the host buffer startBuffer() announced; none announced, as good as endless.
    int64_t bufferLeft = INT64_MAX;
    bool prepared = false;

    // Latency alignment, a ring per signal: dry samples as they arrive, wet samples once the network
    // has run them.
    struct AlignmentRings {
        std::vector<double> dryLeft, dryRight, wetLeft, wetRight;
        std::array<std::vector<double>*, 4> all() { return {&dryLeft, &dryRight, &wetLeft, &wetRight}; }
        std::array<const std::vector<double>*, 4> all() const { return {&dryLeft, &dryRight, &wetLeft, &wetRight}; }
    };
    AlignmentRings alignment;
    uint64_t alignmentSize = 0;
    uint64_t alignmentMask = 0;
    uint64_t clock = 0;  // samples since the last reset
    std::array<double, kControlInterval> pendingSum{};  // input sums, not yet through the network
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
