// EditHost over the SDK controller: begin/perform/end go to the host's component handler (nothing
// happens when none is installed); the parameter object is set through the SDK's own
// setParamNormalized, not the plug-in's override, because the value is already in the store.
#pragma once

#include "edit_history.h"
#include "public.sdk/source/vst/vsteditcontroller.h"

namespace lumeokit {

class ControllerEditHost final : public EditHost {
public:
    explicit ControllerEditHost(Steinberg::Vst::EditController& controller) : controller_(controller) {}

    void beginEdit(ParamId id) override { controller_.beginEdit(id); }
    void performEdit(ParamId id, double normalized) override { controller_.performEdit(id, normalized); }
    void endEdit(ParamId id) override { controller_.endEdit(id); }
    void setParameterObject(ParamId id, double normalized) override {
        controller_.Steinberg::Vst::EditController::setParamNormalized(id, normalized);
    }

private:
    Steinberg::Vst::EditController& controller_;
};

}  // namespace lumeokit
