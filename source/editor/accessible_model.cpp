/*
 * Answers accessibility queries by turning a child id into a control index, one less than the id,
 * and reading the editor's current UI state, model and platform window. Most queries first check
 * the id against the control count of the current mode and return nullopt when it fails. The ids
 * after the main controls are shared by the menu and the About panel, so their role and place
 * depend on which is open. Only select() changes anything; the default action and typed value
 * queries just return what the caller is to apply.
 */
#include "accessible_model.h"

#include <cmath>

#include "editor.h"
#include "knob_text_input.h"

namespace lumeokit {

namespace {

constexpr ChildId kUndoChild = kControlUndo + 1;
constexpr ChildId kRedoChild = kControlRedo + 1;
constexpr ChildId kHelpChild = kControlHelp + 1;
constexpr ChildId kFirstOverlayChild = kControlUserGuide + 1;  // Close About while the panel is open
constexpr ChildId kCheckUpdatesChild = kControlCheckUpdates + 1;
constexpr ChildId kStatusChild = kControlUpdateStatus + 1;
// Ids start at 1, so the last main control's id equals their count: with 10 controls, indices 0 to
// 9 are children 1 to 10.
constexpr ChildId kLastMainChild = kMainControlCount;

bool isKnob(ChildId id) { return id >= 1 && id <= kKnobCount; }
bool isAboutChild(ChildId id) { return id >= kFirstOverlayChild && id <= kFirstOverlayChild + 2; }

// Rounds to the nearest pixel: 15 units of a 200 unit design in a 300 pixel view give 22.5, which
// becomes 23.
int32_t scaled(int size, float design, float designSize) {
    return static_cast<int32_t>(std::lroundf(static_cast<float>(size) * design / designSize));
}

}  // namespace

bool AccessibleModel::hasWindow() const { return editor_.platform().hasWindow(); }

// Does not ask for a window, so names and roles can still be read when childCount() reports 0.
bool AccessibleModel::isValidChild(ChildId id) const { return id >= 0 && id <= controlCount(editor_.ui()); }

int32_t AccessibleModel::childCount() const { return hasWindow() ? controlCount(editor_.ui()) : 0; }

std::optional<std::u16string> AccessibleModel::name(ChildId id) const {
    if (!isValidChild(id)) return std::nullopt;
    return controlName(editor_.ui(), id - 1);
}

std::optional<std::u16string> AccessibleModel::value(ChildId id) const {
    if (!isKnob(id)) return std::nullopt;
    const ControlIndex knob = id - 1;
    return controlValueText(knob, editor_.model().getNormalized(kControlToParam[knob]));
}

// The order of the tests matters: each one relies on the lower ids having been dealt with, and the
// overlay ids mean something only once the mode is known.
std::optional<AccessRole> AccessibleModel::role(ChildId id) const {
    if (!isValidChild(id)) return std::nullopt;
    if (id == kChildSelf) return AccessRole::kPane;
    if (isKnob(id)) return AccessRole::kDial;
    if (id <= kLastMainChild) return AccessRole::kPushButton;
    if (editor_.ui().aboutOpen) return id == kFirstOverlayChild ? AccessRole::kPushButton : AccessRole::kLink;
    return id == kStatusChild ? AccessRole::kStaticText : AccessRole::kMenuItem;
}

std::optional<uint32_t> AccessibleModel::state(ChildId id) const {
    if (!isValidChild(id)) return std::nullopt;
    const UiState& ui = editor_.ui();
    EditorModel& model = editor_.model();
    // Main controls stay valid children while the panel covers them, but are reported as
    // unavailable and invisible: a covered knob gets kFocusable, kUnavailable and kInvisible, 8 +
    // 1 + 4 = 13.
    const bool underPanel = ui.aboutOpen && id >= 1 && id <= kLastMainChild;

    uint32_t state = 0;
    if (id != kChildSelf && id != kStatusChild) {
        state = access_state::kFocusable;
        const bool unavailable = ui.aboutOpen ? underPanel
                                              : (id == kUndoChild && !model.canUndo()) ||
                                                    (id == kRedoChild && !model.canRedo()) ||
                                                    (id == kCheckUpdatesChild &&
                                                     ui.updateStatus == UpdateStatus::Checking);
        if (unavailable) state |= access_state::kUnavailable;
    }
    // A focusIndex of -1 matches id 0, so the client area itself is reported as focused when no
    // control is, in line with focusedChild().
    if (!hasWindow() || underPanel)
        state |= access_state::kInvisible;
    else if (id - 1 == ui.focusIndex && editor_.platform().hasKeyboardFocus())
        state |= access_state::kFocused;
    return state;
}

// Names the action even while the control is disabled; defaultActionTarget() decides whether it
// can be carried out.
std::optional<std::u16string> AccessibleModel::defaultAction(ChildId id) const {
    if (id < kUndoChild || id == kStatusChild || id > controlCount(editor_.ui())) return std::nullopt;
    return id == kHelpChild ? u"Open" : u"Press";
}

std::optional<ChildId> AccessibleModel::focusedChild() const {
    if (!editor_.platform().hasKeyboardFocus()) return std::nullopt;
    return editor_.ui().focusIndex + 1;
}

// The panel is tested first because its ids overlap the menu's. The client area matches no case
// and gets the whole design.
RectF AccessibleModel::designRect(ChildId id) const {
    const UiState& ui = editor_.ui();
    if (ui.aboutOpen && isAboutChild(id)) return kAboutControlRects[id - kFirstOverlayChild];
    if (id >= 1 && id <= kLastMainChild) return kMainControlRects[id - 1];
    if (ui.menuOpen && id >= kFirstOverlayChild && id <= kControlDownload + 1) return menuRowRect(id - 1);
    return {0, 0, kDesignWidth, kDesignHeight};
}

std::optional<PixelRect> AccessibleModel::location(ChildId id) const {
    if (!isValidChild(id) || !hasWindow()) return std::nullopt;
    const RectF r = designRect(id);
    const int w = editor_.viewWidth(), h = editor_.viewHeight();
    return PixelRect{scaled(w, r.x, kDesignWidth), scaled(h, r.y, kDesignHeight), scaled(w, r.w, kDesignWidth),
                     scaled(h, r.h, kDesignHeight)};
}

// The reverse of the scaling in location(): in a view twice the design's width, pixel 100 is
// design position 50. A miss in hitTest() is -1, which becomes child 0.
std::optional<ChildId> AccessibleModel::childAt(int x, int y, int clientWidth, int clientHeight) const {
    if (!hasWindow() || x < 0 || y < 0 || x >= clientWidth || y >= clientHeight) return std::nullopt;
    const float designX = static_cast<float>(x) * kDesignWidth / static_cast<float>(editor_.viewWidth());
    const float designY = static_cast<float>(y) * kDesignHeight / static_cast<float>(editor_.viewHeight());
    return hitTest(editor_.ui(), designX, designY) + 1;
}

SelectOutcome AccessibleModel::select(bool takeFocus, ChildId id) {
    UiState& ui = editor_.ui();
    if (id <= kChildSelf || id > controlCount(ui)) return SelectOutcome::kInvalidChild;
    if (!takeFocus) return SelectOutcome::kNotSupported;
    // A disabled control counts as done, but neither the focus nor the cues change.
    if (!isEnabled(ui, editor_.model(), id - 1)) return SelectOutcome::kDone;
    ui.focusCuesVisible = true;
    editor_.focusControl(id - 1);
    return SelectOutcome::kDone;
}

std::optional<ControlIndex> AccessibleModel::defaultActionTarget(ChildId id) const {
    // With the panel open only its three entries count as enabled.
    if (id < kUndoChild || !isEnabled(editor_.ui(), editor_.model(), id - 1) || !hasWindow()) return std::nullopt;
    return id - 1;
}

std::optional<double> AccessibleModel::valueFromText(ChildId id, std::u16string_view text) const {
    if (!isKnob(id) || !hasWindow() || editor_.ui().aboutOpen) return std::nullopt;
    return normalizedFromKnobText(id - 1, text);
}

}  // namespace lumeokit
