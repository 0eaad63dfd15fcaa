// A UI thread that publishes values, performs gestures with undo and redo, loads and saves states,
// while an audio thread runs a million blocks with host automation. Every value the UI thread
// writes carries a pattern (a binary fraction whose low bits name the parameter and the writer), so
// the audio side can tell a value that was written from anything else: after every block it takes
// the values over as the plug-in does and checks each one, and at the end each value taken over is
// compared with the value the UI thread left at that sequence number.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "host/host.h"
#include "plugin/plugin.h"
#include "public.sdk/source/common/memorystream.h"

namespace lumeokit {
namespace {

using namespace Steinberg;

constexpr long kBlocks = 1'000'000;
constexpr int32 kFrames = 4;
constexpr double kScale = 8388608.0;  // 2^23: patterned values are m / 2^23
constexpr int kFromUi = 0;
constexpr int kFromAutomation = 1;
constexpr size_t kPullLogCapacity = 400'000;

double patterned(uint64_t k, ParamId id, int writer) {
    if (id == kBypassId) return static_cast<double>(k & 1);
    const double m = static_cast<double>((k % (uint64_t(1) << 20)) * 8 + id * 2 + writer);
    return m / kScale;
}

bool isPatterned(double v, ParamId id, int writer) {
    if (id == kBypassId) return v == 0.0 || v == 1.0;
    const double m = v * kScale;
    if (!(m >= 0.0 && m < kScale) || m != std::floor(m)) return false;
    return static_cast<uint64_t>(m) % 8 == id * 2 + writer;
}

// A value one of the writers wrote, or the initial default. The UI thread republishes automation
// values too: the edit history takes the shown values as its baseline, and undo restores them.
bool isWritten(double v, ParamId id) {
    return isPatterned(v, id, kFromUi) || isPatterned(v, id, kFromAutomation) || v == kDefaultNormalized[id];
}

struct Pull {
    ParamId id;
    uint64_t sequence;
    double value;
};

// The UI thread's record: the value the store holds at every sequence number it produced.
class PublishLog {
public:
    explicit PublishLog(ParameterStore& store) : store_(store) {
        for (ParamId id = 0; id < kParamCount; ++id) valueAt_[id].push_back(kDefaultNormalized[id]);
    }
    // After each call that may have published: one publish per id at most.
    void note() {
        for (ParamId id = 0; id < kParamCount; ++id) {
            const uint64_t sequence = store_.sequence(id);
            ASSERT_EQ(sequence % 2, 0u) << "only the UI thread writes, and it is between writes";
            ASSERT_LE(sequence / 2, valueAt_[id].size()) << "one call published twice to id " << id;
            if (sequence / 2 == valueAt_[id].size()) valueAt_[id].push_back(store_.value(id));
        }
    }
    const std::vector<double>& values(ParamId id) const { return valueAt_[id]; }

private:
    ParameterStore& store_;
    std::vector<double> valueAt_[kParamCount];
};

class NullHandler : public Vst::IComponentHandler {
public:
    tresult PLUGIN_API beginEdit(Vst::ParamID) override { return kResultOk; }
    tresult PLUGIN_API performEdit(Vst::ParamID, Vst::ParamValue) override { return kResultOk; }
    tresult PLUGIN_API endEdit(Vst::ParamID) override { return kResultOk; }
    tresult PLUGIN_API restartComponent(int32) override { return kResultOk; }
    tresult PLUGIN_API queryInterface(const TUID, void** obj) override {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
};

std::vector<uint8_t> stateBytes(const double (&values)[kParamCount]) {
    std::vector<uint8_t> bytes = {'O', 'L', 'K', '1', 2, 0, 0, 0};
    for (double v : values) {
        uint8_t raw[8];
        std::memcpy(raw, &v, 8);
        bytes.insert(bytes.end(), raw, raw + 8);
    }
    return bytes;
}

TEST(ThreadStress, AudioTakesOverOnlyWrittenValuesWhileTheUiEdits) {
    IPtr<Plugin> plugin = owned(new Plugin);
    ASSERT_EQ(plugin->initialize(nullptr), kResultOk);
    NullHandler handler;
    plugin->setComponentHandler(&handler);
    Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, kFrames, 48000.0};
    ASSERT_EQ(plugin->setupProcessing(setup), kResultOk);
    ASSERT_EQ(plugin->setActive(true), kResultOk);

    // Everything the audio thread uses is built before it starts: it obtains no memory itself.
    constexpr int kAutomationSets = 64;
    std::vector<lumeokit::host::ParameterChanges> automation(kAutomationSets);
    for (int a = 0; a < kAutomationSets; ++a) {
        const ParamId id = static_cast<ParamId>(a % kParamCount);
        auto& queue = automation[a].queue(id);
        queue.add(a % kFrames, patterned(a * 7 + 3, id, kFromAutomation));
        if (a % 3 == 0) queue.add(kFrames - 1, patterned(a * 7 + 5, id, kFromAutomation));
    }
    lumeokit::host::AudioBus<float> in32(2, kFrames), out32(2, kFrames);
    lumeokit::host::AudioBus<double> in64(2, kFrames), out64(2, kFrames);
    for (int32 s = 0; s < kFrames; ++s) {
        in32.channel(0)[s] = in32.channel(1)[s] = static_cast<float>(0.25 * ((s % 3) - 1));
        in64.channel(0)[s] = in64.channel(1)[s] = 0.125 * ((s % 5) - 2);
    }
    std::vector<Pull> pulls;
    pulls.reserve(kPullLogCapacity);

    std::atomic<bool> audioDone{false};
    std::atomic<long> badPulls{0}, badOutput{0}, failedBlocks{0};
    std::thread audio([&] {
        ProcessorParams seen;
        for (long b = 0; b < kBlocks; ++b) {
            Vst::ProcessData data{};
            const bool wide = b % 16 == 0;
            data.symbolicSampleSize = wide ? Vst::kSample64 : Vst::kSample32;
            data.numSamples = kFrames;
            data.numInputs = data.numOutputs = 1;
            data.inputs = wide ? &in64.buffers() : &in32.buffers();
            data.outputs = wide ? &out64.buffers() : &out32.buffers();
            data.inputParameterChanges = b % 2 ? &automation[b % kAutomationSets] : nullptr;
            if (plugin->process(data) != kResultOk) failedBlocks.fetch_add(1, std::memory_order_relaxed);
            const double probe = wide ? out64.channel(0)[kFrames - 1] : out32.channel(1)[kFrames - 1];
            if (!std::isfinite(probe)) badOutput.fetch_add(1, std::memory_order_relaxed);

            // The same take-over the block just made, into a copy of our own.
            uint64_t before[kParamCount];
            std::memcpy(before, seen.seenSequence, sizeof before);
            plugin->store().pull(seen);
            for (ParamId id = 0; id < kParamCount; ++id) {
                if (seen.seenSequence[id] == before[id]) continue;
                if (seen.seenSequence[id] % 2 != 0 || !isWritten(seen.current[id], id))
                    badPulls.fetch_add(1, std::memory_order_relaxed);
                if (pulls.size() < kPullLogCapacity) pulls.push_back({id, seen.seenSequence[id], seen.current[id]});
            }
        }
        audioDone = true;
    });

    PublishLog log(plugin->store());
    uint64_t k = 1;
    long operations = 0, badShown = 0, badSaved = 0;
    uint32_t random = 12345;
    auto next = [&] { return random = random * 1664525u + 1013904223u, random >> 8; };
    while (!audioDone.load()) {
        const ParamId id = next() % kParamCount;
        switch (next() % 6) {
            case 0:
                plugin->setParamNormalized(id, patterned(k++, id, kFromUi));
                log.note();
                break;
            case 1: {
                plugin->beginChange(id);
                for (int m = next() % 3; m >= 0; --m) {
                    plugin->changeValue(id, patterned(k++, id, kFromUi));
                    log.note();
                }
                plugin->endChange(id);
                break;
            }
            case 2:
                plugin->undo();
                log.note();
                break;
            case 3:
                plugin->redo();
                log.note();
                break;
            case 4: {
                double values[kParamCount];
                for (ParamId p = 0; p < kParamCount; ++p) values[p] = patterned(k++, p, kFromUi);
                std::vector<uint8_t> bytes = stateBytes(values);
                MemoryStream stream(bytes.data(), static_cast<TSize>(bytes.size()));
                if (static_cast<Vst::IComponent*>(plugin.get())->setState(&stream) != kResultOk) ++badSaved;
                log.note();
                break;
            }
            default: {
                // What the editor and the host read meanwhile: shown values and a saved state.
                MemoryStream stream;
                if (static_cast<Vst::IComponent*>(plugin.get())->getState(&stream) != kResultOk ||
                    stream.getSize() != 40)
                    ++badSaved;
                for (ParamId p = 0; p < kParamCount; ++p) {
                    const double shown = plugin->getNormalized(p);
                    if (!isWritten(shown, p)) ++badShown;
                }
                plugin->getTailSamples();
                break;
            }
        }
        ++operations;
    }
    audio.join();

    EXPECT_EQ(failedBlocks.load(), 0);
    EXPECT_EQ(badOutput.load(), 0);
    EXPECT_EQ(badPulls.load(), 0) << "values taken over that no writer wrote";
    EXPECT_EQ(badShown, 0) << "shown values that no writer wrote";
    EXPECT_EQ(badSaved, 0);
    EXPECT_GT(operations, 1000) << "the UI thread must have run alongside";
    long compared = 0;
    for (const Pull& p : pulls) {
        const std::vector<double>& values = log.values(p.id);
        ASSERT_LT(p.sequence / 2, values.size()) << "a sequence the UI thread never produced";
        ASSERT_EQ(std::memcmp(&values[p.sequence / 2], &p.value, sizeof p.value), 0)
            << "id " << p.id << " at sequence " << p.sequence << ": took over " << p.value << ", written "
            << values[p.sequence / 2];
        ++compared;
    }
    EXPECT_GT(compared, 100) << "the audio thread must have taken values over";
    plugin->setActive(false);
    plugin->terminate();
}

}  // namespace
}  // namespace lumeokit
