// The effect: processor and edit controller in one object, and the model its views work through.
#pragma once

#include "editor_model.h"
#include "parameter_store.h"
#include "vst3/single_component_effect.h"

namespace lumeokit {

using namespace Steinberg;

class Plugin : public vst3::SingleComponentEffect, public EditorModel {
public:
    Plugin();
    ~Plugin() override;

    // Parameters
    tresult PLUGIN_API initialize(FUnknown* context) override;
    Vst::ParamValue PLUGIN_API getParamNormalized(Vst::ParamID id) override;
    tresult PLUGIN_API setParamNormalized(Vst::ParamID id, Vst::ParamValue value) override;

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

private:
    ParameterStore store_;
    ProcessorParams processorParams_;
};

}  // namespace lumeokit
