// A small VST 3 host for tests and tools: loads a built module file through its exported entry points
// and drives one instance only through the VST 3 interfaces. Builds for Linux and Windows alike.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivsthostapplication.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"

namespace lumeokit::host {

using namespace Steinberg;

// The module file this build produced (the Linux .so inside the bundle, or the Windows .vst3 DLL).
std::string builtModulePath();

// The loaded module file; unloads it on destruction.
class Module {
public:
    explicit Module(const std::string& path);
    ~Module();
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    bool loaded() const { return handle_ != nullptr; }
    const std::string& error() const { return error_; }

    // InitDll / ModuleEntry and ExitDll / ModuleExit.
    bool enter();
    bool exit();
    // GetPluginFactory, with the reference it hands out.
    IPluginFactory* factory();
    // Resolves an exported symbol by name (null when it is not exported).
    void* symbol(const char* name) const;

private:
    void* handle_ = nullptr;
    std::string error_;
};

// What a command-line host does first: enters the loaded module and takes its factory. Null, with the
// reason on standard error, when the module did not load, its entry failed or it has no factory.
IPluginFactory* enterAndTakeFactory(Module& module, const std::string& path);

// Minimal IHostApplication for initialize().
class HostContext : public Vst::IHostApplication {
public:
    tresult PLUGIN_API getName(Vst::String128 name) override;
    tresult PLUGIN_API createInstance(TUID cid, TUID iid, void** obj) override;
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override;
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
};

// Records every edit call a plug-in makes toward the host; onBegin and onPerform may answer at once.
class RecordingHandler : public Vst::IComponentHandler {
public:
    enum class Kind { Begin, Perform, End, Restart };
    struct Event {
        Kind kind;
        Vst::ParamID id;
        double value;
        bool operator==(const Event&) const = default;
    };

    std::vector<Event> events;
    std::function<void(Vst::ParamID)> onBegin;
    std::function<void(Vst::ParamID, double)> onPerform;

    tresult PLUGIN_API beginEdit(Vst::ParamID id) override;
    tresult PLUGIN_API performEdit(Vst::ParamID id, Vst::ParamValue value) override;
    tresult PLUGIN_API endEdit(Vst::ParamID id) override;
    tresult PLUGIN_API restartComponent(int32 flags) override;
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override;
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
};

class ParamValueQueue : public Vst::IParamValueQueue {
public:
    explicit ParamValueQueue(Vst::ParamID id) : id_(id) {}
    void add(int32 offset, double value) { points_.push_back({offset, value}); }

    Vst::ParamID PLUGIN_API getParameterId() override { return id_; }
    int32 PLUGIN_API getPointCount() override { return static_cast<int32>(points_.size()); }
    tresult PLUGIN_API getPoint(int32 index, int32& offset, Vst::ParamValue& value) override;
    tresult PLUGIN_API addPoint(int32 offset, Vst::ParamValue value, int32& index) override;
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override;
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

private:
    struct Point {
        int32 offset;
        double value;
    };
    Vst::ParamID id_;
    std::vector<Point> points_;
};

class ParameterChanges : public Vst::IParameterChanges {
public:
    ParamValueQueue& queue(Vst::ParamID id);  // always a new queue, even for an id seen before
    void clear() { queues_.clear(); }

    int32 PLUGIN_API getParameterCount() override { return static_cast<int32>(queues_.size()); }
    Vst::IParamValueQueue* PLUGIN_API getParameterData(int32 index) override;
    Vst::IParamValueQueue* PLUGIN_API addParameterData(const Vst::ParamID& id, int32& index) override;
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override;
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

private:
    std::vector<std::unique_ptr<ParamValueQueue>> queues_;
};

// One bus of audio in either sample size.
template <typename Sample>
class AudioBus {
public:
    AudioBus(int32 channels, int32 frames) : data_(channels, std::vector<Sample>(frames)), pointers_(channels) {
        for (int32 c = 0; c < channels; ++c) pointers_[c] = data_[c].data();
        buffers_.numChannels = channels;
        buffers_.silenceFlags = 0;
        setPointers();
    }
    std::vector<Sample>& channel(int32 c) { return data_[c]; }
    Vst::AudioBusBuffers& buffers() { return buffers_; }
    int32 frames() const { return data_.empty() ? 0 : static_cast<int32>(data_[0].size()); }

private:
    void setPointers();
    std::vector<std::vector<Sample>> data_;
    std::vector<Sample*> pointers_;
    Vst::AudioBusBuffers buffers_{};
};

template <>
inline void AudioBus<float>::setPointers() { buffers_.channelBuffers32 = pointers_.data(); }
template <>
inline void AudioBus<double>::setPointers() { buffers_.channelBuffers64 = pointers_.data(); }

// One instance of the module's first class, created and initialised as a host does.
class Instance {
public:
    explicit Instance(IPluginFactory* factory);
    ~Instance();
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    bool ok() const { return component && processor && controller; }

    // setupProcessing then setActive(true); returns the first failure.
    tresult start(double sampleRate, int32 maxBlock = 4096, int32 sampleSize = Vst::kSample32);

    // Runs one block through process; null buses mean none.
    template <typename Sample>
    tresult process(AudioBus<Sample>* in, AudioBus<Sample>* out, int32 frames,
                    Vst::IParameterChanges* changes = nullptr);

    std::vector<char> saveState();
    tresult loadState(const std::vector<char>& bytes);

    Vst::IComponent* component = nullptr;
    Vst::IAudioProcessor* processor = nullptr;
    Vst::IEditController* controller = nullptr;
    RecordingHandler handler;
    HostContext context;
};

// One block's process data over the buses (null means none), in the buses' sample size.
template <typename Sample>
Vst::ProcessData processData(AudioBus<Sample>* in, AudioBus<Sample>* out, int32 frames,
                             Vst::IParameterChanges* changes = nullptr) {
    Vst::ProcessData data{};
    data.processMode = Vst::kRealtime;
    data.symbolicSampleSize = sizeof(Sample) == 8 ? Vst::kSample64 : Vst::kSample32;
    data.numSamples = frames;
    data.numInputs = in ? 1 : 0;
    data.numOutputs = out ? 1 : 0;
    data.inputs = in ? &in->buffers() : nullptr;
    data.outputs = out ? &out->buffers() : nullptr;
    data.inputParameterChanges = changes;
    return data;
}

template <typename Sample>
tresult Instance::process(AudioBus<Sample>* in, AudioBus<Sample>* out, int32 frames,
                          Vst::IParameterChanges* changes) {
    Vst::ProcessData data = processData(in, out, frames, changes);
    return processor->process(data);
}

// Text helpers for the SDK's UTF-16 strings (toString16 takes ASCII text).
using String16 = std::basic_string<Vst::TChar>;
std::string toUtf8(const Vst::TChar* text);
String16 toString16(const std::string& ascii);

}  // namespace lumeokit::host
