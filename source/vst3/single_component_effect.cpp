/*
 * Supplies the general parts of a combined processor and controller: bus lists, the processing
 * setup and range-checked access to parameters and units. A derived class adds its buses, and the
 * host's bus queries, activation and arrangement requests then work on those two lists.
 * setupProcessing keeps the host's accepted settings in processSetup, where a derived class can
 * read them. process itself reports kNotImplemented, so a derived class has to override it to
 * produce audio. terminate empties the lists, and the object has no buses until they are added
 * again.
 */
#include "single_component_effect.h"

namespace lumeokit::vst3 {

SingleComponentEffect::SingleComponentEffect()
    : audioInputs(Vst::kAudio, Vst::kInput), audioOutputs(Vst::kAudio, Vst::kOutput) {
    // These values hold until the first accepted setupProcessing call replaces the whole
    // structure.
    processSetup.processMode = Vst::kRealtime;
    processSetup.symbolicSampleSize = Vst::kSample32;
    processSetup.maxSamplesPerBlock = 1024;
    processSetup.sampleRate = 44100.0;
}

Vst::AudioBus* SingleComponentEffect::addAudioInput(const Vst::TChar* name, Vst::SpeakerArrangement arr) {
    auto* bus = new Vst::AudioBus(name, Vst::kMain, Vst::BusInfo::kDefaultActive, arr);
    // The false makes the list's smart pointer take over the reference that new created; adding
    // another would leave the bus alive after the list is cleared. The returned pointer is
    // borrowed and can dangle once terminate has run.
    audioInputs.emplace_back(bus, false);
    return bus;
}

Vst::AudioBus* SingleComponentEffect::addAudioOutput(const Vst::TChar* name, Vst::SpeakerArrangement arr) {
    auto* bus = new Vst::AudioBus(name, Vst::kMain, Vst::BusInfo::kDefaultActive, arr);
    audioOutputs.emplace_back(bus, false);
    return bus;
}

tresult PLUGIN_API SingleComponentEffect::initialize(FUnknown* context) {
    return ControllerStateFacet::initialize(context);
}

tresult PLUGIN_API SingleComponentEffect::terminate() {
    // Parameters and buses go together, so a derived class that adds them in initialize does not
    // end up with duplicates when the object is initialized again.
    parameters.removeAll();
    audioInputs.clear();
    audioOutputs.clear();
    return ControllerStateFacet::terminate();
}

tresult PLUGIN_API SingleComponentEffect::getControllerClassId(TUID) { return kNotImplemented; }

tresult PLUGIN_API SingleComponentEffect::setIoMode(Vst::IoMode) { return kNotImplemented; }

Vst::BusList* SingleComponentEffect::busList(Vst::MediaType type, Vst::BusDirection dir) {
    // There are no event buses. The null returned here becomes a count of 0 in getBusCount and
    // kInvalidArgument in the calls that take an index.
    if (type != Vst::kAudio) return nullptr;
    if (dir == Vst::kInput) return &audioInputs;
    if (dir == Vst::kOutput) return &audioOutputs;
    return nullptr;
}

int32 PLUGIN_API SingleComponentEffect::getBusCount(Vst::MediaType type, Vst::BusDirection dir) {
    Vst::BusList* list = busList(type, dir);
    return list ? static_cast<int32>(list->size()) : 0;
}

tresult PLUGIN_API SingleComponentEffect::getBusInfo(Vst::MediaType type, Vst::BusDirection dir,
                                                     int32 index, Vst::BusInfo& info) {
    Vst::BusList* list = busList(type, dir);
    // The check comes before at(), which would throw across the interface. With one bus, index 0
    // passes and index 1 is refused.
    if (!list || index < 0 || index >= static_cast<int32>(list->size())) return kInvalidArgument;
    Vst::Bus* bus = list->at(index);
    info.mediaType = type;
    info.direction = dir;
    return bus->getInfo(info) ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API SingleComponentEffect::getRoutingInfo(Vst::RoutingInfo&, Vst::RoutingInfo&) {
    return kNotImplemented;
}

tresult PLUGIN_API SingleComponentEffect::activateBus(Vst::MediaType type, Vst::BusDirection dir,
                                                      int32 index, TBool state) {
    Vst::BusList* list = busList(type, dir);
    if (!list || index < 0 || index >= static_cast<int32>(list->size())) return kInvalidArgument;
    list->at(index)->setActive(state);
    return kResultTrue;
}

tresult PLUGIN_API SingleComponentEffect::setActive(TBool) { return kResultOk; }

tresult PLUGIN_API SingleComponentEffect::setBusArrangements(Vst::SpeakerArrangement* inputs, int32 numIns,
                                                             Vst::SpeakerArrangement* outputs,
                                                             int32 numOuts) {
    // Both checks run before the first change, so a refused request leaves every bus as it was.
    // Null arrays are accepted only with a count of 0. Any arrangement is taken once the counts
    // match; a derived class that supports only certain layouts has to check them before calling
    // this.
    if (numIns != static_cast<int32>(audioInputs.size()) || numOuts != static_cast<int32>(audioOutputs.size()))
        return kResultFalse;
    if ((numIns > 0 && !inputs) || (numOuts > 0 && !outputs)) return kResultFalse;
    for (int32 i = 0; i < numIns; ++i)
        static_cast<Vst::AudioBus*>(audioInputs.at(i).get())->setArrangement(inputs[i]);
    for (int32 i = 0; i < numOuts; ++i)
        static_cast<Vst::AudioBus*>(audioOutputs.at(i).get())->setArrangement(outputs[i]);
    return kResultTrue;
}

tresult PLUGIN_API SingleComponentEffect::getBusArrangement(Vst::BusDirection dir, int32 index,
                                                            Vst::SpeakerArrangement& arr) {
    Vst::BusList* list = busList(Vst::kAudio, dir);
    if (!list || index < 0 || index >= static_cast<int32>(list->size())) return kInvalidArgument;
    arr = static_cast<Vst::AudioBus*>(list->at(index).get())->getArrangement();
    return kResultTrue;
}

tresult PLUGIN_API SingleComponentEffect::canProcessSampleSize(int32 size) {
    return size == Vst::kSample32 ? kResultTrue : kResultFalse;
}

uint32 PLUGIN_API SingleComponentEffect::getLatencySamples() { return 0; }

tresult PLUGIN_API SingleComponentEffect::setupProcessing(Vst::ProcessSetup& setup) {
    // The virtual call lets a derived class that also accepts 64-bit samples change both answers
    // with one override. A refused setup leaves the previous processSetup in place.
    if (canProcessSampleSize(setup.symbolicSampleSize) != kResultTrue) return kResultFalse;
    processSetup = setup;
    return kResultOk;
}

tresult PLUGIN_API SingleComponentEffect::setProcessing(TBool) { return kNotImplemented; }

tresult PLUGIN_API SingleComponentEffect::process(Vst::ProcessData&) { return kNotImplemented; }

uint32 PLUGIN_API SingleComponentEffect::getTailSamples() { return Vst::kNoTail; }

tresult PLUGIN_API SingleComponentEffect::getParameterInfo(int32 index, Vst::ParameterInfo& info) {
    if (index < 0 || index >= getParameterCount()) return kInvalidArgument;
    return ControllerStateFacet::getParameterInfo(index, info);
}

tresult PLUGIN_API SingleComponentEffect::getUnitInfo(int32 index, Vst::UnitInfo& info) {
    if (index < 0 || index >= getUnitCount()) return kInvalidArgument;
    return ControllerStateFacet::getUnitInfo(index, info);
}

// Zero requests no process context fields, so a derived class that reads tempo or position has to
// override this.
uint32 PLUGIN_API SingleComponentEffect::getProcessContextRequirements() { return 0; }

tresult PLUGIN_API SingleComponentEffect::queryInterface(const TUID iid, void** obj) {
    // Each interface is a separate base at its own address, so the pointer must be cast to the
    // exact one asked for. FUnknown falls through to the controller side, which gives the object
    // one identity whichever interface is asked.
    QUERY_INTERFACE(iid, obj, Vst::IComponent::iid, Vst::IComponent)
    QUERY_INTERFACE(iid, obj, Vst::IAudioProcessor::iid, Vst::IAudioProcessor)
    QUERY_INTERFACE(iid, obj, Vst::IProcessContextRequirements::iid, Vst::IProcessContextRequirements)
    return ControllerStateFacet::queryInterface(iid, obj);
}

}  // namespace lumeokit::vst3
