// The plug-in's view: one editor per opened window. It reaches the plug-in only through EditorModel,
// keeps the view size within the design aspect, polls the values on a timer and paints through the
// platform it is given.
#pragma once

#include <memory>

#include "control_model.h"
#include "control_value_slot.h"
#include "editor_input.h"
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
    // owner is the plug-in object; the editor keeps it alive through one reference. Update checks use
    // the system's services unless others are given (they must outlive the editor).
    Editor(EditorModel& model, Steinberg::FUnknown* owner, std::unique_ptr<EditorPlatform> platform,
           const orvex::updates::Platform* updateServices = nullptr);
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

    // IPlugView input from the host and pointer, wheel and keyboard input from the window
    // (editor_input.cpp); the menu and About panel actions (editor_activation.cpp). Points are design
    // points; Shift is asked of the platform at the moment it matters.
    tresult PLUGIN_API onWheel(float distance) override;
    tresult PLUGIN_API onKeyDown(Steinberg::char16 key, Steinberg::int16 keyCode, Steinberg::int16 modifiers) override;
    // Sets the focus index, takes the keyboard focus and announces the focused control.
    void focusControl(ControlIndex index);
    // One complete gesture on knob 0 to 2; other indices are ignored, and so is every value while a
    // knob is dragged: the drag stays one gesture until it is released or cancelled.
    void setKnobValue(ControlIndex index, double value);
    void pointerMoved(PointF point);
    void pointerPressed(PointF point);
    void pointerDoubleClicked(PointF point);
    void pointerLeft();
    void applyWheel(double steps, PointF point);
    // True when the key was used.
    bool handleKey(Key key, bool ctrlOrAlt, bool shift);
    // Does nothing for absent or disabled controls.
    void activateControl(ControlIndex index);
    void closeMenu();
    void closeAbout();
    void closeGuide();

    // Setting a knob by a request that carries only integers, through the editor's ControlValueSlot:
    // the sender arms it, the request's handling takes it and is true when the knob was set.
    const double* armControlValue(double value) { return controlValueSlot_.arm(value); }
    bool receiveControlValue(uintptr_t index, intptr_t address);

    // The view's size, which the painter draws at from the window's top-left corner.
    int viewWidth() const { return rect.getWidth(); }
    int viewHeight() const { return rect.getHeight(); }
    // A client pixel as a design point, through the view's size rather than the window's: a host
    // that resizes the window itself without onSize must still hit what is drawn.
    PointF designPointAt(float px, float py) const { return designPoint(px, py, viewWidth(), viewHeight()); }

    UiState& ui() { return ui_; }
    EditorModel& model() { return model_; }
    EditorPlatform& platform() { return *platform_; }
    // The host's frame given in setFrame; null before and after.
    Steinberg::IPlugFrame* frame() const { return plugFrame; }
    orvex::updates::Session& updateChecker() { return updateChecker_; }
    const Artwork* artwork() const { return artwork_.get(); }

    OBJ_METHODS(Editor, CPluginView)
    DEFINE_INTERFACES
        DEF_INTERFACE(IPlugViewContentScaleSupport)
    END_DEFINE_INTERFACES(CPluginView)
    REFCOUNT_METHODS(CPluginView)

private:
    bool dragging() const { return ui_.dragIndex >= 0; }
    void pollUpdateStatus();
    void forgetPolledValues();
    void startDrag(ControlIndex knob, PointF point);
    void cancelDrag();
    void moveFocusInMenu(int step);
    bool keyInAbout(Key key, bool shift);
    void openGuide();
    void closePanel(bool UiState::*open);
    bool keyInGuide(Key key);
    void tabToNextControl(bool shift);
    bool escape();
    bool keyInMenu(Key key);
    bool keyOnFocusedControl(Key key, bool shift);
    void activateInAbout(ControlIndex index);
    void leaveMenu();
    // Closes the menu and drops its update check, keeping the focus on a control that still exists.
    void dropMenu();

    // The focused control and the number of controls before a change the editor makes by itself
    // (closing the menu, opening the About panel, a finished check...); announceChanges then tells
    // screen readers what differs. focusControl tells its own focus changes.
    struct Announced {
        ControlIndex focus;
        int childCount;
    };
    Announced announced() const;
    void announceChanges(Announced before);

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
    ControlValueSlot controlValueSlot_;
};

}  // namespace lumeokit
