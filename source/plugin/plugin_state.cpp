// The component state: the component's setState and the controller's setComponentState are one
// reader, so a host that calls both with the same bytes gets the same result twice.
#include "plugin.h"
#include "state_stream.h"

namespace lumeokit {

tresult Plugin::getComponentStream(IBStream* stream) {
    if (!stream) return kInvalidArgument;
    StateValues values;
    for (ParamId id = 0; id < kParamCount; ++id) values[id] = store_.shown(id);
    return writeState(stream, values);
}

tresult Plugin::setComponentStream(IBStream* stream) {
    StateValues values;
    const tresult result = readState(stream, values);
    if (result != kResultOk) return result;
    for (ParamId id = 0; id < kParamCount; ++id) {
        const double v = clampNormalized(id, values[id]);
        store_.publish(id, v);
        SingleComponentEffect::setParamNormalized(id, v);
    }
    history_.reset();
    return kResultOk;
}

tresult PLUGIN_API Plugin::setComponentState(IBStream* stream) { return setComponentStream(stream); }

}  // namespace lumeokit
