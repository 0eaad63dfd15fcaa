// The state reader with arbitrary bytes, through the component's setState and the controller's
// setComponentState, on fresh instances and on one that has been edited, automated and loaded
// before. A load either applies exactly what the stream holds or changes nothing at all.
#include "plugin_probe.h"
#include "host/host.h"

using namespace lumeokit::fuzz;

namespace {

struct Snapshot {
    Values values;
    std::vector<uint8_t> state;
    bool canUndo;
    bool canRedo;
};

Snapshot snapshotOf(lumeokit::Plugin& plugin) {
    return {valuesOf(plugin), savedState(plugin), plugin.canUndo(), plugin.canRedo()};
}

// An instance with history and mirrored automation behind it, kept across inputs.
lumeokit::Plugin& usedInstance() {
    static IPtr<lumeokit::Plugin> plugin = [] {
        IPtr<lumeokit::Plugin> p = newPlugin();
        Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, 64, 44100.0};
        require(p->setupProcessing(setup) == kResultOk && p->setActive(true) == kResultOk, "setup");
        return p;
    }();
    return *plugin;
}

void useInstance(lumeokit::Plugin& plugin, uint8_t seed) {
    const ParamId id = seed % kParamCount;
    plugin.beginChange(id);
    plugin.changeValue(id, (seed % 17) / 16.0);
    plugin.endChange(id);
    if (seed & 0x80) {
        plugin.beginChange(lumeokit::kMixId);
        plugin.changeValue(lumeokit::kMixId, (seed % 5) / 4.0);
        plugin.endChange(lumeokit::kMixId);
        plugin.undo();
    }
    // Host automation that reaches the shown values (no controller write is pending after a pull).
    lumeokit::host::AudioBus<float> in(2, 16), out(2, 16);
    lumeokit::host::ParameterChanges changes;
    changes.queue((seed >> 2) % kParamCount).add(3, (seed % 11) / 10.0);
    Vst::ProcessData data{};
    data.symbolicSampleSize = Vst::kSample32;
    data.numSamples = 16;
    data.numInputs = data.numOutputs = 1;
    data.inputs = &in.buffers();
    data.outputs = &out.buffers();
    data.inputParameterChanges = &changes;
    require(plugin.process(data) == kResultOk, "process");
    data.inputParameterChanges = nullptr;
    require(plugin.process(data) == kResultOk, "process");
}

void checkLoad(lumeokit::Plugin& plugin, const uint8_t* data, size_t size, StateEntry entry,
               const std::optional<Values>& expected) {
    const Snapshot before = snapshotOf(plugin);
    const tresult result = loadState(plugin, data, size, entry);
    if (!expected) {
        require(result == kResultFalse, "a stream the format refuses must give kResultFalse", result);
        const Snapshot after = snapshotOf(plugin);
        require(sameBits(before.values, after.values), "a failed load changed a value");
        require(before.state == after.state, "a failed load changed the saved state");
        require(before.canUndo == after.canUndo && before.canRedo == after.canRedo,
                "a failed load changed the edit history");
        return;
    }
    require(result == kResultOk, "a stream the format accepts must load", result);
    require(sameBits(valuesOf(plugin), *expected), "a load applied other values than the stream's");
    require(!plugin.canUndo() && !plugin.canRedo(), "a load must empty the edit history");

    // Written back and read by a new instance: the same values, bit for bit, and the same bytes.
    const std::vector<uint8_t> saved = savedState(plugin);
    require(saved.size() == 40, "a saved state is 40 bytes", static_cast<long>(saved.size()));
    IPtr<lumeokit::Plugin> other = newPlugin();
    require(loadState(*other, saved.data(), saved.size(), StateEntry::Component) == kResultOk,
            "a saved state must load");
    require(sameBits(valuesOf(*other), *expected), "a saved state read back differs");
    require(savedState(*other) == saved, "a saved state saved again differs");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::optional<Values> expected = expectedLoad(data, size);
    for (StateEntry entry : {StateEntry::Component, StateEntry::Controller}) {
        IPtr<lumeokit::Plugin> fresh = newPlugin();
        checkLoad(*fresh, data, size, entry, expected);
    }
    lumeokit::Plugin& used = usedInstance();
    useInstance(used, size ? data[size / 2] : 0);
    checkLoad(used, data, size, size % 2 ? StateEntry::Component : StateEntry::Controller, expected);
    return 0;
}
