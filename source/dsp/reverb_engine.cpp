#include "dsp/reverb_engine.h"

#include <bit>

#include "dsp/bit_cast.h"
#include "dsp/control_tables.h"
#include "dsp/one_pole_run.h"
#include "dsp/run_prefetch.h"
#include "dsp/shelf_filter.h"

namespace lumeokit {
namespace {

// See LoopFilterBank.
constexpr double kSmallestShelfC = 1e-30;

template <class Make>
constexpr std::array<double, kLineCount> perLine(Make make) {
    std::array<double, kLineCount> values{};
    for (int i = 0; i < kLineCount; ++i) values[i] = make(i);
    return values;
}
constexpr auto kInjectWeight = perLine([](int i) { return kInjectGain * signB(i); });

// Whether any value is not zero, by its bits without the sign, so the check vectorizes.
bool anyNonZero(const double* values, int count) {
    uint64_t bits = 0;
    for (int k = 0; k < count; ++k) bits |= bitCast<uint64_t>(values[k]) << 1;
    return bits != 0;
}

}  // namespace

ReverbEngine::ReverbEngine(InstructionSet instructions) : kernels(&networkKernels(instructions)) {}

void ReverbEngine::prepare(double requestedRate) {
    // A failed allocation below leaves buffers half resized: pass through until a prepare completes.
    prepared = false;
    const EngineLayout layout = layoutForRate(requestedRate);
    int64_t nearestRead = kControlInterval + 1;
    std::size_t largestBuffer = 0;
    for (int i = 0; i < kLineCount; ++i) {
        const int32_t length = layout.lines[i].length;
        lines[i].resize(length, layout.lines[i].size);
        shortTaps[i] = FixedTap::forDelay(shortTapFraction(i) * length);
        longTaps[i] = FixedTap::forDelay(longTapFraction(i) * length);
        nearestRead = std::min({nearestRead, shortTaps[i].behind - 1, longTaps[i].behind - 1,
                                static_cast<int64_t>(length)});
        largestBuffer = std::max(largestBuffer, layout.lines[i].size);
    }
    inputLine.resize(layout.inputLine.length, layout.inputLine.size);
    largestBuffer = std::max(largestBuffer, layout.inputLine.size);
    for (int j = 0; j < kDiffuserCount; ++j) prepareAllpass(diffusers[j], layout.diffusers[j], kDiffuserGains[j]);
    prepareAllpass(outputAllpassLeft, layout.outputAllpassLeft, kOutputAllpassGainLeft);
    prepareAllpass(outputAllpassRight, layout.outputAllpassRight, kOutputAllpassGainRight);
    // Room for the latency plus one control interval of wet samples still to be computed.
    alignmentSize = std::bit_ceil(static_cast<uint64_t>(layout.latency) + kControlInterval + 1);
    for (std::vector<double>* ring : alignment.all()) ring->assign(alignmentSize, 0.0);
    alignmentMask = alignmentSize - 1;

    blockLimit = static_cast<int32_t>(std::max<int64_t>(1, nearestRead));
    quietLimit = static_cast<int64_t>(largestBuffer);
    rate = layout;
    // Lengths and rate have changed: the next update computes every coefficient.
    decayOfLoopFilters = std::nan("");
    lowCutOfFilter = std::nan("");
    prepared = true;
    reset();
}

void ReverbEngine::reset() {
    for (TapLine& line : lines) line.clear();
    inputLine.clear();
    for (BlockAllpass& diffuser : diffusers) diffuser.line.clear();
    outputAllpassLeft.line.clear();
    outputAllpassRight.line.clear();
    for (auto& stage : loopFilters.state) stage.fill(0.0);
    lowCut.clear();
    wetState = {0.0, 0.0};
    for (std::vector<double>* ring : alignment.all()) std::fill(ring->begin(), ring->end(), 0.0);
    clock = 0;
    pendingCount = 0;
    silentInputs = static_cast<int64_t>(alignmentSize);
    quietSamples = quietLimit;

    smoothed = SmoothedControls::at(*this);
    controlCountdown = 0;
    updateCoefficients();
}

void ReverbEngine::processBlock(const double* inLeft, const double* inRight, double* outLeft, double* outRight,
                                int count) {
    if (!prepared) {
        for (int k = 0; k < count; ++k) {
            const double left = inLeft[k], right = inRight[k];
            outLeft[k] = std::isfinite(left) ? left : 0.0;
            outRight[k] = std::isfinite(right) ? right : 0.0;
        }
        return;
    }
    for (int done = 0; done < count;) {
        if (controlCountdown <= 0) {
            controlStep();
            controlCountdown = kControlInterval;
        }
        const int run = std::min(count - done, static_cast<int>(controlCountdown));
        processRun(inLeft + done, inRight + done, outLeft + done, outRight + done, run);
        controlCountdown -= run;
        bufferLeft -= run;
        done += run;
    }
}

void ReverbEngine::processRun(const double* inLeft, const double* inRight, double* outLeft, double* outRight,
                              int count) {
    if (idleFor(inLeft, inRight, count)) {
        // Everything the run would read or store is zero already; only the clocks move on.
        std::fill(pendingSum.begin() + pendingCount, pendingSum.begin() + pendingCount + count, 0.0);
        pendingCount += count;
        silentInputs += count;
        clock += static_cast<uint64_t>(count);
        std::fill(outLeft, outLeft + count, 0.0);
        std::fill(outRight, outRight + count, 0.0);
        return;
    }
    for (int done = 0; done < count;) {
        const uint64_t write = clock & alignmentMask;
        const uint64_t read = (clock - static_cast<uint64_t>(rate.latency)) & alignmentMask;
        const int n = static_cast<int>(std::min<uint64_t>(
            {static_cast<uint64_t>(count - done), alignmentSize - write, alignmentSize - read}));
        // All inputs before any output: the outputs may be the inputs, and with a latency below the
        // stretch the mix reads dry samples taken in it.
        takeInput(inLeft + done, inRight + done, n, write);
        mixOutput(outLeft + done, outRight + done, n, read);
        clock += static_cast<uint64_t>(n);
        done += n;
    }
}

void ReverbEngine::takeInput(const double* inLeft, const double* inRight, int count, uint64_t write) {
    double* sums = pendingSum.data() + pendingCount;
    // The network hears the mono sum only; it runs on it at the next control step.
    const int loud = kernels->takeInput(inLeft, inRight, sums, alignment.dryLeft.data() + write,
                                        alignment.dryRight.data() + write, kSignalLimit, count);
    pendingCount += count;
    // A sample counts as silent when it sends the network nothing and leaves nothing dry to delay.
    silentInputs = loud == 0 ? silentInputs + count : count - loud;
}

void ReverbEngine::mixOutput(double* outLeft, double* outRight, int count, uint64_t read) {
    const OutputMix mix = {alignment.dryLeft.data() + read, alignment.dryRight.data() + read,
                           alignment.wetLeft.data() + read, alignment.wetRight.data() + read,
                           gains.wet, gains.dry, smoothed.bypass};
    // Bypass moves every sample until it has settled; then it stays, and the mix vectorizes. Its
    // steps are computed here, as idleFor() computes them, so that both agree when it has settled.
    const double target = bypassTarget, coefficient = rate.bypassSmoothing;
    double bypass = smoothed.bypass;
    if (bypass + coefficient * (target - bypass) == bypass) {
        kernels->mixOutput(mix, outLeft, outRight, count);
        return;
    }
    for (int k = 0; k < count; ++k) {
        bypass += coefficient * (target - bypass);
        outLeft[k] = mixedOutput(mix.wet, mix.dry, mix.wetLeft[k], mix.dryLeft[k], bypass);
        outRight[k] = mixedOutput(mix.wet, mix.dry, mix.wetRight[k], mix.dryRight[k], bypass);
    }
    smoothed.bypass = bypass;
}

bool ReverbEngine::idleFor(const double* inLeft, const double* inRight, int count) const {
    const auto settled = [](double smoothed, double target, double coefficient) {
        return smoothed + coefficient * (target - smoothed) == smoothed;
    };
    // The alignment holds the last alignment.size() samples; the network's wet output has been zero
    // that long once it has stored nothing for a whole buffer length beyond that.
    const auto held = static_cast<int64_t>(alignmentSize);
    if (silentInputs < held || quietSamples < quietLimit + held ||
        !settled(smoothed.bypass, bypassTarget, rate.bypassSmoothing) || !(gains.wet * 0.0 + gains.dry * 0.0 == 0.0)) {
        return false;
    }
    // Zeros alone are the common case and the quickest to see; non-finite samples count as silence
    // too, as they do for every sample.
    uint64_t bits = 0;
    for (int k = 0; k < count; ++k) bits |= (bitCast<uint64_t>(inLeft[k]) | bitCast<uint64_t>(inRight[k])) << 1;
    if (bits == 0) return true;
    for (int k = 0; k < count; ++k) {
        const double left = std::isfinite(inLeft[k]) ? inLeft[k] : 0.0;
        const double right = std::isfinite(inRight[k]) ? inRight[k] : 0.0;
        bits = (bitCast<uint64_t>(left) | bitCast<uint64_t>(right)) << 1;
        if (bits != 0) return false;
    }
    return true;
}

void ReverbEngine::controlStep() {
    runNetwork();
    updateCoefficients();
}

void ReverbEngine::updateCoefficients() {
    smoothed.glide(*this, rate.controlSmoothing);

    // Once a control has settled its coefficients stay as they are: skip the exponentials and the
    // table lookups.
    if (smoothed.decay != decayOfLoopFilters) {
        setLoopFilters();
        gains.tailWeight = tailWeightAt(smoothed.decay);
    }
    if (smoothed.lowCut != lowCutOfFilter) {
        lowCut.setCorner(smoothed.lowCut, rate.sampleRate);
        lowCutOfFilter = smoothed.lowCut;
    }
    if (smoothed.mix != mixOfGains) {
        const MixGains mix = mixGainsAt(smoothed.mix);
        gains.dry = mix.dry;
        gains.wet = mix.wet;
        mixOfGains = smoothed.mix;
    }
}

void ReverbEngine::setLoopFilters() {
    // Loop gains scale with each line's own delay, so all lines decay alike.
    const DecayRates rates = decayRatesAt(smoothed.decay);
    for (int i = 0; i < kLineCount; ++i) {
        const double delaySeconds = lines[i].length() / rate.sampleRate;
        double scale = 1.0;
        for (int k = 0; k < kShelfCount; ++k) {
            ShelfFilter shelf;
            shelf.setLowShelf(rate.shelfTan[k], std::exp(rates[k + 1] * delaySeconds));
            scale *= shelf.b0;
            const double exact = shelf.b1 / shelf.b0 - shelf.a1;
            const double c = std::fabs(exact) < kSmallestShelfC ? std::copysign(kSmallestShelfC, exact) : exact;
            // The state is the filter's own state divided by scale x c: it carries over to the new one.
            // Both are 0 before the first coefficients, when the state is 0 too.
            const double held = loopFilters.scale[k][i] * loopFilters.c[k][i];
            loopFilters.state[k][i] *= held / (scale * c);
            loopFilters.scale[k][i] = scale;
            loopFilters.a1[k][i] = shelf.a1;
            loopFilters.c[k][i] = c;
        }
        loopFilters.gains[i] = kMatrixScale * std::exp(rates[0] * delaySeconds) * scale;
    }
    decayOfLoopFilters = smoothed.decay;
}

void ReverbEngine::runNetwork() {
    const int count = pendingCount;
    pendingCount = 0;
    if (silentInputs >= count && quietSamples >= quietLimit) {
        skipSilentBlock(count);
        quietSamples += count;
        return;
    }
    const uint64_t firstTime = clock - static_cast<uint64_t>(count);
    // The next control step's block comes in this host buffer, or the next buffer asks for it.
    const bool nextInBuffer = bufferLeft > kControlInterval;
    for (int offset = 0; offset < count; offset += blockLimit) {
        const int n = std::min(blockLimit, count - offset);
        runBlock(offset, n, firstTime + static_cast<uint64_t>(offset), offset + n < count || nextInBuffer);
    }
}

void ReverbEngine::skipSilentBlock(int count) {
    // Every buffer holds zeros only, so where their write slots stand changes nothing the network
    // computes next: they stay where they are.
    static constexpr std::array<double, kControlInterval> kSilence{};
    putWet(kSilence.data(), kSilence.data(), count, clock - static_cast<uint64_t>(count));
}

void ReverbEngine::startBuffer(int samples) {
    bufferLeft = samples;
    // A quiet network skips its blocks while the input is silent: nothing to ask for then.
    if (!prepared || quietSamples >= quietLimit || samples <= 0) return;
    // The first network block's runs, if the buffer has a control step: they are the most lines a
    // block reads.
    if (controlCountdown < samples) {
        for (int i = 0; i < kLineCount; ++i) {
            const TapRuns r = lineTaps(i);
            for (const double* run : {r.y0, r.y1, r.y2, r.e0, r.e1, r.e2}) prefetchBlockRun(run);
        }
    }
    // The rest pays only in buffers of more than four control intervals: up to 128 samples its asks
    // cost more than the misses they save, even with dozens of instances.
    if (samples <= 4 * kControlInterval) return;
    const auto count = static_cast<std::size_t>(samples);
    prefetchBytes(&loopFilters, sizeof(loopFilters));
    // The slots the blocks store into: a line's farthest tap last read them size - delay samples
    // ago, in an earlier buffer, and the stores would wait for them.
    const auto prefetchStores = [count](const TapLine& line, int64_t farthestTap) {
        const auto ahead = static_cast<std::size_t>(static_cast<int64_t>(line.size()) - farthestTap);
        prefetchSlots(line, static_cast<int64_t>(line.size()), std::min(count, ahead) + 1);
    };
    int64_t longest = 0;
    for (const TapLine& line : lines) {
        prefetchStores(line, line.length());
        longest = std::max<int64_t>(longest, line.length());
    }
    prefetchStores(inputLine, longest);
    // What the buffer's samples read and write of the short rings: the allpasses' lines from their
    // delay behind on, and the alignment rings from the latency and the pending samples behind on.
    const auto prefetchAllpass = [count](const BlockAllpass& allpass) {
        const int64_t length = allpass.line.length();
        prefetchSlots(allpass.line, length, static_cast<std::size_t>(length) + count + kNetworkBlock);
    };
    for (const BlockAllpass& diffuser : diffusers) prefetchAllpass(diffuser);
    prefetchAllpass(outputAllpassLeft);
    prefetchAllpass(outputAllpassRight);
    const uint64_t behind = static_cast<uint64_t>(rate.latency) + kControlInterval;
    for (const std::vector<double>* ring : alignment.all()) {
        prefetchRing(*ring, (clock - behind) & alignmentMask, behind + count);
    }
}

bool ReverbEngine::recursiveStatesAreZero() const {
    double any = std::fabs(lowCut.s1) + std::fabs(lowCut.s2) + std::fabs(wetState[0]) + std::fabs(wetState[1]);
    for (const auto& stage : loopFilters.state) {
        for (double s : stage) any += std::fabs(s);
    }
    return any == 0.0;
}

[[gnu::always_inline]] inline TapRuns ReverbEngine::lineTaps(int i) const {
    const int64_t nominal = lines[i].length();
    return {
        // One value more than the taps use: the loop kernel reads its line outputs in pairs.
        lines[i].runBehind(nominal),
        lines[i].runBehind(shortTaps[i].behind),
        lines[i].runBehind(longTaps[i].behind),
        // The input line holds what each line received on its first pass, at the same delays.
        inputLine.runBehind(nominal),
        inputLine.runBehind(shortTaps[i].behind),
        inputLine.runBehind(longTaps[i].behind),
        shortTaps[i].fraction,
        longTaps[i].fraction,
    };
}

void ReverbEngine::runBlock(int offset, int count, uint64_t firstTime, bool askNext) {
    // Network taps, line by line over the whole block: no tap reaches a sample of this block. Low
    // Cut runs on the block's input sums among them.
    alignas(64) std::array<double, kControlInterval> lateA, lateB, firstA, firstB;
    const TapSums sums = {lateA.data(), lateB.data(), firstA.data(), firstB.data()};
    std::array<TapRuns, kLineCount> runs;
    for (int i = 0; i < kLineCount; ++i) runs[i] = lineTaps(i);
    alignas(64) std::array<double, kControlInterval> diffused;
    std::copy(pendingSum.begin() + offset, pendingSum.begin() + offset + count, diffused.begin());
    kernels->addTaps(runs, sums, count, lowCut, diffused.data());

    // Input chain: the diffusers and the two output allpasses on the low-cut sum. anyStored tells
    // whether anything but zero is stored in this block (a stage stores only what its input and
    // output make); zeros over a whole buffer length mean the network has fallen silent.
    alignas(64) std::array<double, kControlInterval> allpassLeft;
    alignas(64) std::array<double, kControlInterval> allpassRight;
    bool anyStored = anyNonZero(diffused.data(), count);
    for (BlockAllpass& diffuser : diffusers) {
        anyStored |= diffuser.run(diffused.data(), diffused.data(), count, *kernels);
    }
    anyStored |= outputAllpassLeft.run(diffused.data(), allpassLeft.data(), count, *kernels);
    anyStored |= outputAllpassRight.run(diffused.data(), allpassRight.data(), count, *kernels);

    // Loop filters, gains and feedback matrix, sample by sample across all 16 lines at once, stored
    // straight into the lines when the block is whole vectors long.
    std::array<double*, kLineCount> stored;
    alignas(64) LineBlock partial;
    const bool whole = count % kNetworkVector == 0;
    for (int j = 0; j < kLineCount; ++j) stored[j] = whole ? lines[j].writeSlots() : partial[j].data();
    anyStored |= kernels->loopBlock(loopFilters, kInjectWeight, diffused.data(), count, runs, stored, askNext);
    for (int j = 0; j < kLineCount; ++j) {
        if (whole) {
            lines[j].commit(count);
        } else {
            lines[j].write(partial[j].data(), count);
        }
    }
    double* firstPass = inputLine.writeSlots();
    for (int k = 0; k < count; ++k) firstPass[k] = flushTiny(diffused[k]);
    inputLine.commit(count);

    storeWet(allpassLeft.data(), allpassRight.data(), sums, count, firstTime);
    const bool quiet = !anyStored && recursiveStatesAreZero();
    quietSamples = quiet ? quietSamples + count : 0;
}

void ReverbEngine::storeWet(const double* allpassLeft, const double* allpassRight, const TapSums& sums, int count,
                            uint64_t firstTime) {
    // Reweighting only the recirculated part (late minus first pass) shapes the tail level.
    alignas(64) std::array<double, kControlInterval> left, right;
    kernels->weighWet(allpassLeft, allpassRight, sums, gains.tailWeight, rate.rateGain, left.data(), right.data(),
                      count);
    lowpassRun(wetState[0], left.data(), count, rate.wetLowpassCoeff);
    lowpassRun(wetState[1], right.data(), count, rate.wetLowpassCoeff);
    putWet(left.data(), right.data(), count, firstTime);
}

void ReverbEngine::putWet(const double* left, const double* right, int count, uint64_t firstTime) {
    const uint64_t first = firstTime & alignmentMask;
    const int beforeEnd = static_cast<int>(std::min<uint64_t>(static_cast<uint64_t>(count), alignmentSize - first));
    std::copy(left, left + beforeEnd, alignment.wetLeft.begin() + first);
    std::copy(right, right + beforeEnd, alignment.wetRight.begin() + first);
    std::copy(left + beforeEnd, left + count, alignment.wetLeft.begin());
    std::copy(right + beforeEnd, right + count, alignment.wetRight.begin());
}

}  // namespace lumeokit
