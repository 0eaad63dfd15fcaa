#include "plugin.h"

#include <cmath>
#include <cstring>

#include "plugin/editor_view.h"
#include "lumeo_parameter.h"
#include "pluginterfaces/vst/vstspeaker.h"

namespace lumeokit {

Plugin::Plugin() = default;
Plugin::~Plugin() = default;

tresult PLUGIN_API Plugin::initialize(FUnknown* context) {
    const tresult result = SingleComponentEffect::initialize(context);
    if (result != kResultOk) return result;

    constexpr Vst::SpeakerArrangement kInitialArrangement = Vst::SpeakerArr::kStereo;
    addAudioInput(STR16("Input"), kInitialArrangement);
    addAudioOutput(STR16("Output"), kInitialArrangement);
    // After terminate and initialize the buses are new: processing takes what the host is now told.
    inputChannels_ = outputChannels_ = Vst::SpeakerArr::getChannelCount(kInitialArrangement);

    for (const ParameterRow& row : kParameters) parameters.addParameter(new LumeoParameter(row));
    return kResultOk;
}

Vst::ParamValue PLUGIN_API Plugin::getParamNormalized(Vst::ParamID id) {
    return id < kParamCount ? store_.shown(id) : 0.0;
}

tresult PLUGIN_API Plugin::setParamNormalized(Vst::ParamID id, Vst::ParamValue value) {
    if (id >= kParamCount || !std::isfinite(value)) return kInvalidArgument;
    const double v = clampNormalized(id, value);
    // Hosts keep parameters as floats and hand them back: Ardour after every performEdit and its GUI
    // timer, and with the value it read from us when a gesture begins. The value we hold, at that
    // precision, is no change: it stays exact and the edit history stays.
    if (static_cast<float>(v) == static_cast<float>(store_.shown(id))) return kResultOk;
    store_.publish(id, v);
    return SingleComponentEffect::setParamNormalized(id, v);
}

// The SDK's version cannot tell the host that a value has no text. Every parameter object here is
// one of ours.
tresult PLUGIN_API Plugin::getParamStringByValue(Vst::ParamID id, Vst::ParamValue value,
                                                 Vst::String128 string) {
    const auto* parameter = static_cast<const LumeoParameter*>(getParameterObject(id));
    if (!parameter) return kResultFalse;
    if (!string) return kInvalidArgument;
    return parameter->writeText(value, string) ? kResultOk : kInvalidArgument;
}

IPlugView* PLUGIN_API Plugin::createView(FIDString name) {
    if (!name || std::strcmp(name, "editor") != 0) return nullptr;
    return createEditorView(*this, unknownCast(), *helpLauncher_);
}

}  // namespace lumeokit
