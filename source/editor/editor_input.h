// The input vocabulary the editor's rules are written in: drag and step sizes, the keys it knows,
// and the lookup that turns a platform's or the host's key code into one of them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace lumeokit {

// Vertical design units for the whole normalized range; horizontal travel counts a quarter.
inline constexpr double kDragRange = 160.0;
inline constexpr double kDragHorizontalWeight = 0.25;
inline constexpr double kDragFineFactor = 0.1;
// Per wheel notch (120 wheel units) and per arrow key; the fine steps hold while Shift is down.
inline constexpr double kStep = 0.01;
inline constexpr double kFineStep = 0.001;
inline constexpr double kWheelUnitsPerNotch = 120.0;

// kOther is any key the editor has no rule for: an open panel still takes it.
enum class Key { kTab, kReturn, kEscape, kSpace, kEnd, kHome, kLeft, kUp, kRight, kDown, kOther };

// One row of a table that maps some key code (a platform's or the host's) onto the editor's keys.
struct KeyCode {
    uint32_t code;
    Key key;
};
// nullopt for codes the table does not name.
std::optional<Key> keyFor(std::span<const KeyCode> table, uint32_t code);

// The VST 3 virtual key code of IPlugView::onKeyDown as a key; nullopt for keys the editor never uses.
std::optional<Key> keyFromHostKeyCode(int16_t keyCode);
// Control, Alt or Command among the host's modifier flags.
bool hostModifiersHaveCtrlOrAlt(int16_t modifiers);
bool hostModifiersHaveShift(int16_t modifiers);

}  // namespace lumeokit
