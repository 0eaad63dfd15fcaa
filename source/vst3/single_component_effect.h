// One object that is processor and edit controller at once, as hosts expect from a plug-in that has
// no separate controller class. IComponent and IEditController both declare setState/getState with
// the same signature; ComponentStateFacet gives the component's pair its own names so that the two
// interfaces can answer differently.
#pragma once

#include "base/source/fobject.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "public.sdk/source/vst/vstbus.h"
#include "public.sdk/source/vst/vsteditcontroller.h"

namespace lumeokit::vst3 {

using namespace Steinberg;

class ComponentStateFacet : public Vst::IComponent {
public:
    tresult PLUGIN_API setState(IBStream* state) final { return setComponentStream(state); }
    tresult PLUGIN_API getState(IBStream* state) final { return getComponentStream(state); }

protected:
    virtual tresult setComponentStream(IBStream*) { return kNotImplemented; }
    virtual tresult getComponentStream(IBStream*) { return kNotImplemented; }
};

class ControllerStateFacet : public Vst::EditControllerEx1 {
public:
    // All persistent settings live in the component state.
    tresult PLUGIN_API setState(IBStream*) final { return kNotImplemented; }
    tresult PLUGIN_API getState(IBStream*) final { return kNotImplemented; }
};

class SingleComponentEffect : public ControllerStateFacet,
                              public ComponentStateFacet,
                              public Vst::IAudioProcessor,
                              public Vst::IProcessContextRequirements {
public:
    SingleComponentEffect();

    Vst::AudioBus* addAudioInput(const Vst::TChar* name, Vst::SpeakerArrangement arr);
    Vst::AudioBus* addAudioOutput(const Vst::TChar* name, Vst::SpeakerArrangement arr);

    // IPluginBase (shared by the component and the controller)
    tresult PLUGIN_API initialize(FUnknown* context) override;
    tresult PLUGIN_API terminate() override;

    // IComponent
    tresult PLUGIN_API getControllerClassId(TUID classId) override;
    tresult PLUGIN_API setIoMode(Vst::IoMode mode) override;
    int32 PLUGIN_API getBusCount(Vst::MediaType type, Vst::BusDirection dir) override;
    tresult PLUGIN_API getBusInfo(Vst::MediaType type, Vst::BusDirection dir, int32 index,
                                  Vst::BusInfo& info) override;
    tresult PLUGIN_API getRoutingInfo(Vst::RoutingInfo& inInfo, Vst::RoutingInfo& outInfo) override;
    tresult PLUGIN_API activateBus(Vst::MediaType type, Vst::BusDirection dir, int32 index,
                                   TBool state) override;
    tresult PLUGIN_API setActive(TBool state) override;

    // IAudioProcessor
    tresult PLUGIN_API setBusArrangements(Vst::SpeakerArrangement* inputs, int32 numIns,
                                          Vst::SpeakerArrangement* outputs, int32 numOuts) override;
    tresult PLUGIN_API getBusArrangement(Vst::BusDirection dir, int32 index,
                                         Vst::SpeakerArrangement& arr) override;
    tresult PLUGIN_API canProcessSampleSize(int32 symbolicSampleSize) override;
    uint32 PLUGIN_API getLatencySamples() override;
    tresult PLUGIN_API setupProcessing(Vst::ProcessSetup& setup) override;
    tresult PLUGIN_API setProcessing(TBool state) override;
    tresult PLUGIN_API process(Vst::ProcessData& data) override;
    uint32 PLUGIN_API getTailSamples() override;

    // IEditController and IUnitInfo: the SDK's versions index with at() and would throw across the
    // interface for an index out of range.
    tresult PLUGIN_API getParameterInfo(int32 index, Vst::ParameterInfo& info) override;
    tresult PLUGIN_API getUnitInfo(int32 index, Vst::UnitInfo& info) override;

    // IProcessContextRequirements
    uint32 PLUGIN_API getProcessContextRequirements() override;

    // FUnknown
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override;
    uint32 PLUGIN_API addRef() override { return ControllerStateFacet::addRef(); }
    uint32 PLUGIN_API release() override { return ControllerStateFacet::release(); }

protected:
    Vst::BusList* busList(Vst::MediaType type, Vst::BusDirection dir);

    Vst::ProcessSetup processSetup{};
    Vst::BusList audioInputs;
    Vst::BusList audioOutputs;
};

}  // namespace lumeokit::vst3
