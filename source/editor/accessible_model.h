// What assistive technology is told about the editor for its mode at the moment of asking: which
// children exist, their names, values, roles, states, places and default actions, and what taking
// focus, a default action or a typed value would do. Computed from the editor's state on every call,
// in the editor's own roles and states, which the platform's accessible object translates.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "control_model.h"

namespace lumeokit {

class Editor;

// A child as the client named it: 0 is the client area, k >= 1 is control k - 1. An argument that is
// not a 32-bit integer is passed as kNotAChild, which no rule accepts.
using ChildId = int32_t;
inline constexpr ChildId kChildSelf = 0;
inline constexpr ChildId kNotAChild = -1;

enum class AccessRole { kPane, kDial, kPushButton, kLink, kStaticText, kMenuItem };

// A child's state is a combination of these flags.
namespace access_state {
inline constexpr uint32_t kUnavailable = 1u << 0;
inline constexpr uint32_t kFocused = 1u << 1;
inline constexpr uint32_t kInvisible = 1u << 2;
inline constexpr uint32_t kFocusable = 1u << 3;
}  // namespace access_state

// Pixels of the client area: left, top, width, height.
struct PixelRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
    bool operator==(const PixelRect&) const = default;
};

enum class SelectOutcome {
    kInvalidChild,   // not a control of the current mode
    kNotSupported,   // no take-focus flag: nothing is ever selected
    kDone,           // focused, or refused without effect because the control is disabled
};

class AccessibleModel {
public:
    explicit AccessibleModel(Editor& editor) : editor_(editor) {}

    // 0 <= id <= the current mode's control count, with or without a window.
    bool isValidChild(ChildId id) const;
    // The current mode's control count; 0 once the window is gone.
    int32_t childCount() const;

    // nullopt for an invalid child.
    std::optional<std::u16string> name(ChildId id) const;
    // Knobs only; nullopt for every other child.
    std::optional<std::u16string> value(ChildId id) const;
    std::optional<AccessRole> role(ChildId id) const;
    std::optional<uint32_t> state(ChildId id) const;
    // "Open" for Help, "Press" for the other buttons and items; nullopt for the client area, the
    // knobs, the status row and ids beyond the mode.
    std::optional<std::u16string> defaultAction(ChildId id) const;

    // The focused child (0 when no control has the focus); nullopt unless the window has the keyboard
    // focus.
    std::optional<ChildId> focusedChild() const;
    // The child's place in client pixels, where the painter draws it; nullopt for an invalid child or
    // without a window.
    std::optional<PixelRect> location(ChildId id) const;
    // The child drawn at a client pixel (0 on no control); nullopt outside a client area of the given
    // size or without a window.
    std::optional<ChildId> childAt(int x, int y, int clientWidth, int clientHeight) const;

    // Takes the focus as a click does, showing the focus cues, when the client asked to take it;
    // refused for disabled controls.
    SelectOutcome select(bool takeFocus, ChildId id);
    // The control a default action activates; nullopt when the child has none now (disabled, absent,
    // without a window).
    std::optional<ControlIndex> defaultActionTarget(ChildId id) const;
    // The normalized value a typed text sets on a knob child; nullopt when the child is no knob, the
    // About panel is open, there is no window or the text cannot be read.
    std::optional<double> valueFromText(ChildId id, std::u16string_view text) const;

private:
    // The design rectangle a child occupies in the current mode.
    RectF designRect(ChildId id) const;
    bool hasWindow() const;

    Editor& editor_;
};

}  // namespace lumeokit
