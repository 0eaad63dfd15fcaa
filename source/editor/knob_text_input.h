// Typed knob values from outside the editor (assistive technology): a number in the units the knob
// shows, optionally followed by that unit, turned into a normalized value. The reading is our own so
// that it gives the same answer on every platform, whatever the C runtime or the process locale.
#pragma once

#include <optional>
#include <string_view>

#include "control_model.h"
#include "plugin/number_text.h"

namespace lumeokit {

// The wide-character space test of the Windows runtime: 9 to 13, 32 and the Unicode space separators.
bool isWideSpace(char16_t c);

// The unit shown after the value of knob 0 to 2: "s", "%" or "Hz".
std::u16string_view knobUnit(ControlIndex knob);

// The normalized value a text such as " 3 s ", "50 %" or "141 hz" sets on knob 0 to 2; nullopt when
// the text is not a finite number optionally followed by the knob's own unit.
std::optional<double> normalizedFromKnobText(ControlIndex knob, std::u16string_view text);

}  // namespace lumeokit
