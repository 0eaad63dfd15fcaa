// The plug-in's view: one editor per opened window. It reaches the plug-in only through EditorModel,
// keeps the view size within the design aspect, polls the values on a timer and paints through the
// platform it is given.
#pragma once

#include <memory>

#include "control_model.h"
#include "editor_platform.h"
#include "painter.h"
#include "pluginterfaces/base/smartpointer.h"
#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"
#include "public.sdk/source/common/pluginview.h"
#include "ui_state.h"
#include "updates/session.h"

namespace lumeokit {

using Steinberg::FIDString;
using Steinberg::TBool;
using Steinberg::tresult;
using Steinberg::ViewRect;

inline constexpr int kEditorTimerId = 1;
inline constexpr int kEditorTimerMs = 33;

class Editor : public Steinberg::CPluginView, public Steinberg::IPlugViewContentScaleSupport {
public:
    // owner is the plug-in object; the editor keeps it alive through one reference.
    Editor(EditorModel& model, Steinberg::FUnknown* owner, std::unique_ptr<EditorPlatform> platform);
    ~Editor() override;

    // IPlugView
    tresult PLUGIN_API isPlatformTypeSupported(FIDString type) override;
    tresult PLUGIN_API attached(void* parent, FIDString type) override;
    tresult PLUGIN_API removed() override;
    tresult PLUGIN_API onSize(ViewRect* newSize) override;
    tresult PLUGIN_API onFocus(TBool state) override;
    tresult PLUGIN_API canResize() override { return Steinberg::kResultFalse; }
    tresult PLUGIN_API checkSizeConstraint(ViewRect* rect) override;

    // IPlugViewContentScaleSupport
    tresult PLUGIN_API setContentScaleFactor(ScaleFactor factor) override;

    // Window events, delivered by the platform's window procedure.
    void pollTick();
    void paint(PaintDevice& device);
    void windowDestroyed();
    void focusGained();
    void focusLost();

    // Ends a running knob drag without restoring its value.
    void endDrag();
    // Abandons a running update check and forgets its result.
    void cancelUpdateCheck();

    UiState& ui() { return ui_; }
    EditorModel& model() { return model_; }
    EditorPlatform& platform() { return *platform_; }
    orvex::updates::Session& updateChecker() { return updateChecker_; }
    const Artwork* artwork() const { return artwork_.get(); }

    OBJ_METHODS(Editor, CPluginView)
    DEFINE_INTERFACES
        DEF_INTERFACE(IPlugViewContentScaleSupport)
    END_DEFINE_INTERFACES(CPluginView)
    REFCOUNT_METHODS(CPluginView)

private:
    void pollUpdateStatus();
    void forgetPolledValues();

    EditorModel& model_;
    Steinberg::IPtr<Steinberg::FUnknown> owner_;
    std::unique_ptr<EditorPlatform> platform_;
    double cachedValues_[kKnobCount];
    bool cachedCanUndo_ = false;
    bool cachedCanRedo_ = false;
    UiState ui_;
    orvex::updates::Session updateChecker_;
    Painter painter_;
    std::unique_ptr<Artwork> artwork_;
};

}  // namespace lumeokit
