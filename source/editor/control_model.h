// The editor's controls on the design canvas: indices, places, which exist and can be used in each
// mode, the hit test and the texts shown for them. Drawing, input and accessibility all share it.
#pragma once

#include <string>

#include "design.h"
#include "plugin/editor_model.h"
#include "product/parameters.h"
#include "ui_state.h"

namespace lumeokit {

inline constexpr ControlIndex kControlDecay = 0;
inline constexpr ControlIndex kControlMix = 1;
inline constexpr ControlIndex kControlLowCut = 2;
inline constexpr ControlIndex kControlUndo = 3;
inline constexpr ControlIndex kControlRedo = 4;
inline constexpr ControlIndex kControlHelp = 5;
inline constexpr ControlIndex kControlUserGuide = 6;
inline constexpr ControlIndex kControlReportIssue = 7;
inline constexpr ControlIndex kControlCheckUpdates = 8;
inline constexpr ControlIndex kControlAbout = 9;
inline constexpr ControlIndex kControlUpdateStatus = 10;
inline constexpr ControlIndex kControlDownload = 11;
// The same indices while the About panel is open.
inline constexpr ControlIndex kControlCloseAbout = 6;
inline constexpr ControlIndex kControlWebsite = 7;
inline constexpr ControlIndex kControlPluginPage = 8;
// The one control while the guide panel is open.
inline constexpr ControlIndex kControlCloseGuide = 6;

inline constexpr int kKnobCount = 3;
inline constexpr int kMainControlCount = 6;

inline constexpr ParamId kControlToParam[kKnobCount] = {kDecayId, kMixId, kLowCutId};
inline const double kKnobDefaults[kKnobCount] = {kDefaultNormalized[kDecayId], kDefaultNormalized[kMixId],
                                                 kDefaultNormalized[kLowCutId]};

struct KnobGeometry {
    PointF centre;
    float faceRadius;
    float scaleRadius;
    bool largeScale;
    float focusRingRadius;
    RectF valueBox;
    float valueTextSize;
};

inline constexpr KnobGeometry kKnobs[kKnobCount] = {
    {{180, 215}, 64, 85, true, 72, {141, 310, 78, 23}, 16},
    {{104, 383}, 35, 48, false, 39, {72, 449, 64, 22}, 15},
    {{256, 383}, 35, 48, false, 39, {213, 449, 86, 22}, 15},
};

inline constexpr RectF kMainControlRects[kMainControlCount] = {
    {108, 143, 144, 144}, {64, 343, 80, 80}, {216, 343, 80, 80},
    {260, 3, 28, 26},     {292, 3, 28, 26},  {324, 3, 28, 26},
};
inline constexpr RectF kAboutControlRects[3] = {{299, 175, 25, 25}, {39, 296, 143, 32}, {191, 296, 129, 32}};
inline constexpr RectF kHeaderRect{0, 0, 360, 34};
inline constexpr RectF kArtworkRect{0, 34, 360, 476};
inline constexpr RectF kAboutBox{22, 162, 316, 186};
inline constexpr RectF kGuideBox{14, 44, 332, 322};
inline constexpr RectF kGuideCloseRect{307, 54, 25, 25};
inline constexpr PointF kMenuPanelOrigin{130, 37};
inline constexpr float kMenuPanelWidth = 222;

inline constexpr const char16_t* kWindowTitle = u"Lumeo controls";

// Menu row i (6 to 11).
RectF menuRowRect(ControlIndex index);
// Height of the open menu panel for the update status.
float menuPanelHeight(UpdateStatus status);

int controlCount(const UiState& state);
bool isEnabled(const UiState& state, EditorModel& model, ControlIndex index);
// Design point to control; whether the control is enabled is not consulted.
ControlIndex hitTest(const UiState& state, float x, float y);
std::u16string controlName(const UiState& state, ControlIndex index);
std::u16string statusText(UpdateStatus status);
// Knob value as shown under the knob ("3.0 s", "100%", "20 Hz"); empty for other controls.
std::u16string controlValueText(ControlIndex index, double normalized);

// NaN or infinity to 0, then clamped to [0, 1].
double safeNormalized(double v);

}  // namespace lumeokit
