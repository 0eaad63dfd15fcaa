// The effect: processor and edit controller in one object, and the model its views work through.
#pragma once

#include <atomic>

#include "dsp/reverb_engine.h"
#include "controller_edit_host.h"
#include "edit_history.h"
#include "editor_model.h"
#include "help_launcher.h"
#include "parameter_store.h"
#include "vst3/single_component_effect.h"

namespace lumeokit {

using namespace Steinberg;

// Parameter changes reach the engine in steps: setParamNormalized publishes to store_, the
// processing side pulls into processorParams_, and updateEngineTargets hands the result to
// engine_. setupProcessing must have succeeded before activation or audio is accepted.
class Plugin : public vst3::SingleComponentEffect, public EditorModel {
public:
    Plugin();
    ~Plugin() override;

    // Parameters
    tresult PLUGIN_API initialize(FUnknown* context) override;
    Vst::ParamValue PLUGIN_API getParamNormalized(Vst::ParamID id) override;
    // Refuses unknown ids and non-finite values, then clamps before publishing; a Bypass of 0.7 is
    // stored as 1.
    tresult PLUGIN_API setParamNormalized(Vst::ParamID id, Vst::ParamValue value) override;
    tresult PLUGIN_API getParamStringByValue(Vst::ParamID id, Vst::ParamValue value,
                                             Vst::String128 string) override;

    // Processing
    tresult PLUGIN_API setBusArrangements(Vst::SpeakerArrangement* inputs, int32 numIns,
                                          Vst::SpeakerArrangement* outputs, int32 numOuts) override;
    tresult PLUGIN_API canProcessSampleSize(int32 symbolicSampleSize) override;
    uint32 PLUGIN_API getLatencySamples() override;
    tresult PLUGIN_API setupProcessing(Vst::ProcessSetup& setup) override;
    tresult PLUGIN_API setProcessing(TBool state) override;
    tresult PLUGIN_API setActive(TBool state) override;
    // Splits the buffer at automation points and at 256 samples: 600 samples with one point at 300
    // run as 256, 44, 256 and 44.
    tresult PLUGIN_API process(Vst::ProcessData& data) override;
    // Twice the shown decay time plus half a second, and the latency: 3 s at 48 kHz gives about
    // 312000 samples before latency.
    uint32 PLUGIN_API getTailSamples() override;
    uint32 PLUGIN_API getProcessContextRequirements() override;

    // State
    tresult PLUGIN_API setComponentState(IBStream* state) override;

    // Views
    IPlugView* PLUGIN_API createView(FIDString name) override;

    // EditorModel
    double getNormalized(ParamId id) override;
    void beginChange(ParamId id) override;
    void changeValue(ParamId id, double normalized) override;
    void endChange(ParamId id) override;
    bool canUndo() override;
    bool canRedo() override;
    void undo() override;
    void redo() override;
    void showHelp(void* owner, int32_t topic) override;

    ParameterStore& store() { return store_; }
    // Tests put a launcher here that opens nothing.
    void setHelpLauncher(HelpLauncher& launcher) { helpLauncher_ = &launcher; }

protected:
    // Component state (IComponent::setState / getState)
    tresult setComponentStream(IBStream* state) override;
    tresult getComponentStream(IBStream* state) override;

private:
    ParameterStore store_;
    ProcessorParams processorParams_;
    ControllerEditHost editHost_{*this};
    // Built from the two members above, so it must stay declared after them.
    EditHistory history_{store_, editHost_};
    // Not owned and used without a null check; a replacement must outlive its use here.
    HelpLauncher* helpLauncher_ = &platformHelpLauncher();

    // Processing side (see plugin_processing.cpp).
    template <typename Sample>
    tresult processBlock(Vst::ProcessData& data);
    // Needed after each change to processorParams_, as the engine sees only its targets. Decay is
    // rescaled from base 24 to base 128, so 0.5638 becomes 0.3693, still 3 s.
    void updateEngineTargets();

    std::atomic<double> sampleRate_{48000.0};  // also read by getTailSamples from any thread
    // 1 or 2, as last agreed with the host. In process, a differing input counts as silence, but a
    // differing output is an error.
    int32 inputChannels_ = 2;
    int32 outputChannels_ = 2;
    // Cleared again when a later setup runs out of memory.
    bool prepared_ = false;
    ReverbEngine engine_;
};

}  // namespace lumeokit
